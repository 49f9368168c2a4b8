#pragma once

#include <QDate>
#include <QObject>
#include <QTimer>

#include <chrono>

namespace orvel {

class Clock;

/// Tells when the local day of a clock turns, so that a time written against today ("9:05 AM"
/// alone) is written again once it is yesterday's. It sleeps until just past midnight, so that an
/// idle window is not woken in between, and looks at the clock again whenever the application
/// becomes active: a clock set forward, or a computer that slept through midnight, is then
/// followed without waiting for the sleep to end.
class DayTurn : public QObject {
    Q_OBJECT

public:
    explicit DayTurn(const Clock& clock, QObject* parent = nullptr);

    /// How long it sleeps before it next looks at the clock.
    [[nodiscard]] std::chrono::milliseconds untilNextLook() const;

signals:
    void turned();

private:
    [[nodiscard]] QDate today() const;
    void arm();
    void check();

    const Clock& _clock;
    QDate _day;
    QTimer _timer;
};

} // namespace orvel
