#pragma once

#include "utils/timestamp.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

namespace orvel {

class Clock;

/// Calls back once the injected clock reaches a moment. It sleeps at most `longestSleep` at a
/// time and looks at the clock again, so that a clock that jumps is followed.
class ClockAlarm : public QObject {
public:
    ClockAlarm(const Clock& clock, std::chrono::milliseconds longestSleep);

    /// Replaces whatever was set.
    void setAt(Timestamp due, std::function<void()> fire);
    void cancel();
    [[nodiscard]] std::optional<Timestamp> due() const { return _due; }

private:
    void arm();
    void check();

    const Clock& _clock;
    std::chrono::milliseconds _longestSleep;
    QTimer _timer;
    std::optional<Timestamp> _due;
    std::function<void()> _fire;
};

} // namespace orvel
