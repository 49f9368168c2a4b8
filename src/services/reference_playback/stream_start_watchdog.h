#pragma once

#include <QTimer>

#include <chrono>
#include <functional>

namespace orvel {

/// Declares a remote stream dead when it has not started within its time.
class StreamStartWatchdog {
public:
    explicit StreamStartWatchdog(std::chrono::milliseconds timeout);

    /// Clears, then runs `onDead` after the time-out unless the stream is marked started first.
    void arm(std::function<void()> onDead);
    void markStarted();
    void clear();

    [[nodiscard]] bool isArmed() const { return _timer.isActive(); }
    [[nodiscard]] bool started() const { return _started; }

private:
    QTimer _timer;
    std::function<void()> _onDead;
    bool _started = false;
};

} // namespace orvel
