/*
 * Fires a callback once an injected clock reaches the due moment, by sleeping and looking again:
 * with 150 seconds left and a 60-second limit it sleeps 60, 60 and 30.
 */
#include "services/backup/clock_alarm.h"

#include "utils/clock.h"

#include <algorithm>

namespace orvel {

ClockAlarm::ClockAlarm(const Clock& clock, std::chrono::milliseconds longestSleep)
    : _clock(clock), _longestSleep(longestSleep) {
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, &ClockAlarm::check);
}

void ClockAlarm::setAt(Timestamp due, std::function<void()> fire) {
    _due = due.toUtc();
    _fire = std::move(fire);
    arm();
}

void ClockAlarm::cancel() {
    _timer.stop();
    _due.reset();
    _fire = nullptr;
}

void ClockAlarm::arm() {
    using namespace std::chrono;
    // A moment already past gives a zero sleep, so the callback still comes from the timer and not
    // from within `setAt`.
    const auto left = duration_cast<milliseconds>(*_due - _clock.nowUtc());
    _timer.start(std::clamp(left, milliseconds(0), _longestSleep));
}

void ClockAlarm::check() {
    if (!_due) {
        return;
    }
    if (_clock.nowUtc() < *_due) {
        arm();
        return;
    }
    // Both fields are emptied before the call, so the callback may set the alarm again.
    const auto fire = std::exchange(_fire, nullptr);
    _due.reset();
    if (fire) {
        fire();
    }
}

} // namespace orvel
