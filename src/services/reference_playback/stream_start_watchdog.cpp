#include "services/reference_playback/stream_start_watchdog.h"

namespace orvel {

StreamStartWatchdog::StreamStartWatchdog(std::chrono::milliseconds timeout) {
    _timer.setSingleShot(true);
    // A coarse timer may fire a few percent early, and so give up a stream that was about to start.
    _timer.setTimerType(Qt::PreciseTimer);
    _timer.setInterval(timeout);
    QObject::connect(&_timer, &QTimer::timeout, [this] {
        auto onDead = std::exchange(_onDead, nullptr);
        if (!_started && onDead) {
            onDead();
        }
    });
}

void StreamStartWatchdog::arm(std::function<void()> onDead) {
    clear();
    _onDead = std::move(onDead);
    _timer.start();
}

void StreamStartWatchdog::markStarted() {
    _started = true;
    _timer.stop();
    _onDead = nullptr;
}

void StreamStartWatchdog::clear() {
    _started = false;
    _timer.stop();
    _onDead = nullptr;
}

} // namespace orvel
