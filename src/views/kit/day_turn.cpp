#include "views/kit/day_turn.h"

#include "utils/clock.h"

#include <algorithm>

namespace orvel {

DayTurn::DayTurn(const Clock& clock, QObject* parent, std::chrono::milliseconds longestSleep)
    : QObject(parent), _clock(clock), _longestSleep(longestSleep), _day(today()) {
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, &DayTurn::check);
    arm();
}

QDate DayTurn::today() const {
    return _clock.now().toDateTime().toLocalTime().date();
}

void DayTurn::arm() {
    using namespace std::chrono;
    const QDateTime now = _clock.now().toDateTime().toLocalTime();
    const milliseconds left(now.msecsTo(now.date().addDays(1).startOfDay()));
    // A moment past midnight, so that the clock is read on the new day.
    _timer.start(std::clamp(left + milliseconds(1), milliseconds(1), _longestSleep));
}

void DayTurn::check() {
    if (const QDate day = today(); day != _day) {
        _day = day;
        emit turned();
    }
    arm();
}

} // namespace orvel
