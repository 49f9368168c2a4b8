#pragma once

#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

namespace orvel::test {

/// Watches the event loop of the thread that makes it. When the loop stands still for `limit`, that
/// thread is aborted, so that the sanitizer prints where it was.
class Watchdog {
public:
    /// The default is long enough for a sanitized build on a busy machine.
    explicit Watchdog(std::chrono::seconds limit = std::chrono::seconds(30));

private:
    QTimer _heartbeat;
    std::atomic<int> _silentSeconds = 0;
    std::jthread _watcher;
};

} // namespace orvel::test
