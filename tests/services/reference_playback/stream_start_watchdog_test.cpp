#include "services/reference_playback/stream_start_watchdog.h"

#include "support/waiting.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using namespace test;

constexpr auto limit = 1000ms;

// A stream that starts just inside its time must never be taken for dead: the time-out may come
// late, never early.
TEST(StreamStartWatchdog, NeverDeclaresAStreamDeadBeforeItsTime) {
    StreamStartWatchdog watchdog(limit);
    for (int round = 0; round < 3; ++round) {
        const auto firedAfter =
            timeUntilCalled([&](std::function<void()> fire) { watchdog.arm(std::move(fire)); });
        ASSERT_TRUE(firedAfter);
        EXPECT_GE(*firedAfter, limit) << "round " << round;
        EXPECT_FALSE(watchdog.isArmed());
    }
}

TEST(StreamStartWatchdog, RunsOnlyTheLatestArmUnlessStartedOrCleared) {
    StreamStartWatchdog watchdog(100ms);
    int first = 0;
    int second = 0;
    watchdog.arm([&] { ++first; });
    watchdog.arm([&] { ++second; });
    ASSERT_TRUE(waitUntil([&] { return second == 1; }));
    EXPECT_EQ(first, 0);

    watchdog.arm([&] { ++second; });
    watchdog.markStarted();
    EXPECT_TRUE(watchdog.started());
    EXPECT_FALSE(waitUntil([&] { return second > 1; }, 300ms));

    // A clear forgets the start, so the next stream is watched afresh.
    watchdog.clear();
    EXPECT_FALSE(watchdog.started());
    watchdog.arm([&] { ++second; });
    EXPECT_TRUE(waitUntil([&] { return second == 2; }));
}

} // namespace
} // namespace orvel
