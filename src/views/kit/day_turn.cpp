#include "views/kit/day_turn.h"

#include "utils/clock.h"

#include <QGuiApplication>

#include <algorithm>

namespace orvel {

DayTurn::DayTurn(const Clock& clock, QObject* parent)
    : QObject(parent), _clock(clock), _day(today()) {
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, &DayTurn::check);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive) {
                    check();
                }
            });
    arm();
}

std::chrono::milliseconds DayTurn::untilNextLook() const {
    return _timer.remainingTimeAsDuration();
}

QDate DayTurn::today() const {
    return _clock.now().toDateTime().toLocalTime().date();
}

void DayTurn::arm() {
    using namespace std::chrono;
    const QDateTime now = _clock.now().toDateTime().toLocalTime();
    const milliseconds left(now.msecsTo(now.date().addDays(1).startOfDay()));
    // A moment past midnight, so that the clock is read on the new day. A day with a change of
    // summer time lasts 25 hours at most.
    _timer.start(std::clamp(left + milliseconds(1), milliseconds(1), milliseconds(hours(25))));
}

void DayTurn::check() {
    if (const QDate day = today(); day != _day) {
        _day = day;
        emit turned();
    }
    arm();
}

} // namespace orvel
