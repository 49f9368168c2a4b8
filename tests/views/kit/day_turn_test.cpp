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
    EXPECT_GT(turn.untilNextLook(), 23h) << "it sleeps until the next midnight";
}

// An idle window must not be woken to read a clock whose day cannot have changed.
TEST(DayTurn, SleepsUntilMidnight) {
    test::ManualClock clock(localTime(QDate(2025, 3, 1), QTime(8, 0)));
    const DayTurn turn(clock);
    EXPECT_GT(turn.untilNextLook(), 15h + 59min);
    EXPECT_LE(turn.untilNextLook(), 16h + 1s);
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
    EXPECT_LE(turn.untilNextLook(), 12h + 1s) << "it sleeps until the new day's midnight";
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(turns, 1) << "the day is the same";
}

} // namespace
} // namespace orvel
