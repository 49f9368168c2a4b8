#pragma once

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <malloc.h>
#include <thread>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVEL_HEAP_FROM_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ORVEL_HEAP_FROM_SANITIZER 1
#endif
#if defined(ORVEL_HEAP_FROM_SANITIZER)
#include <sanitizer/allocator_interface.h>
#endif

namespace orvel::test {

/// The bytes that the process has allocated and not yet freed.
inline qint64 heapInUse() {
#if defined(ORVEL_HEAP_FROM_SANITIZER)
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    // Large blocks, as a whole file's text, are mapped apart from the heap's arenas.
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
#endif
}

/// The heap that the process held at once, at most, while `work` ran, above what it held before;
/// sampled every few milliseconds. Memory that was freed, or that maps a file, is not counted.
template <typename Work>
qint64 peakHeapDuring(Work work) {
    const qint64 before = heapInUse();
    std::atomic<qint64> peak = before;
    std::atomic<bool> done = false;
    std::thread sampler([&] {
        while (!done) {
            peak = std::max(peak.load(), heapInUse());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    work();
    done = true;
    sampler.join();
    return peak - before;
}

} // namespace orvel::test
