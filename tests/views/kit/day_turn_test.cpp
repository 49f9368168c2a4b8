#include "views/kit/day_turn.h"

#include "support/manual_clock.h"
#include "support/waiting.h"

#include <QDateTime>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

Timestamp localTime(QDate day, QTime time) {
    return Timestamp::fromDateTime(QDateTime(day, time));
}

TEST(DayTurn, TellsOfTheNewDayJustPastMidnight) {
    const QDate day(2025, 3, 1);
    test::ManualClock clock(localTime(day, QTime(23, 59, 59, 900)));
    DayTurn turn(clock);
    int turns = 0;
    QObject::connect(&turn, &DayTurn::turned, [&] { ++turns; });
    clock.advance(200ms);
    EXPECT_TRUE(test::waitUntil([&] { return turns == 1; }));
}

// An idle window is seldom woken, but a computer may sleep, and its clock or time zone be set,
// while the application stays active, none of which its timer counts: it looks within the hour.
TEST(DayTurn, SleepsUntilMidnightOrAnHour) {
    const QDate day(2025, 3, 1);
    for (const auto& [time, sleep] : {std::pair{QTime(8, 0), std::chrono::milliseconds(1h)},
                                      std::pair{QTime(23, 30), std::chrono::milliseconds(30min)}}) {
        test::ManualClock clock(localTime(day, time));
        const DayTurn turn(clock);
        EXPECT_GT(turn.untilNextLook(), sleep - 1s) << time.toString().toStdString();
        EXPECT_LE(turn.untilNextLook(), sleep + 1s) << time.toString().toStdString();
    }
}

// A computer that slept through the night, or a clock set forward: the window tells the new day
// once the application is active again, long before its sleep would end.
TEST(DayTurn, LooksAgainWhenTheApplicationBecomesActive) {
    test::ManualClock clock(localTime(QDate(2025, 3, 1), QTime(12, 0)));
    DayTurn turn(clock);
    int turns = 0;
    QObject::connect(&turn, &DayTurn::turned, [&] { ++turns; });
    clock.advance(24h);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(turns, 0);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(turns, 1);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(turns, 1) << "the day is the same";
}

} // namespace
} // namespace orvel
