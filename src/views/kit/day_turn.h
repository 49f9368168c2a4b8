#pragma once

#include <QDate>
#include <QObject>
#include <QTimer>

#include <chrono>

namespace orvel {

class Clock;

/// Tells when the local day of a clock turns, so that a time written against today ("9:05 AM"
/// alone) is written again once it is yesterday's. It looks at the clock at least every
/// `longestSleep`, so that a clock set forward, or a computer that slept through midnight, is
/// followed.
class DayTurn : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultLongestSleep{std::chrono::minutes(1)};

    explicit DayTurn(const Clock& clock, QObject* parent = nullptr,
                     std::chrono::milliseconds longestSleep = defaultLongestSleep);

signals:
    void turned();

private:
    [[nodiscard]] QDate today() const;
    void arm();
    void check();

    const Clock& _clock;
    std::chrono::milliseconds _longestSleep;
    QDate _day;
    QTimer _timer;
};

} // namespace orvel
