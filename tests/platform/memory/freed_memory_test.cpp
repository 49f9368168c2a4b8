#include "platform/memory/freed_memory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

namespace orvel {
namespace {

/// Has every thread give freed memory back at the same moment, as the readers of several bundles
/// finish together, and ends the process when all have.
[[noreturn]] void giveBackOnManyThreadsAtOnce() {
    constexpr int threadCount = 16;
    std::atomic<int> waiting{threadCount};
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i) {
        threads.emplace_back([&waiting] {
            waiting.fetch_sub(1);
            while (waiting.load() > 0) {
                std::this_thread::yield();
            }
            returnFreedMemoryToSystem();
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    std::_Exit(0);
}

// The first give-back of a process is the one at risk, so each try is a process of its own.
TEST(FreedMemory, ManyThreadsGiveFreedMemoryBackAtOnceFromTheFirstTime) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr int tries = 4;
    for (int i = 0; i < tries; ++i) {
        EXPECT_EXIT(giveBackOnManyThreadsAtOnce(), testing::ExitedWithCode(0), "") << i;
    }
}

} // namespace
} // namespace orvel
