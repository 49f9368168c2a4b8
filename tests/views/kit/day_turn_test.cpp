#include "views/kit/day_turn.h"

#include "support/manual_clock.h"
#include "support/waiting.h"

#include <QDateTime>

#include <atomic>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

Timestamp localTime(QDate day, QTime time) {
    return Timestamp::fromDateTime(QDateTime(day, time));
}

TEST(DayTurn, TellsOfTheNewDayAtMidnightAndAfterTheClockLeapsOverIt) {
    const QDate day(2025, 3, 1);
    const struct {
        const char* what;
        QTime start;
        std::chrono::microseconds moved;
    } cases[] = {
        {"the clock ticks past midnight", QTime(23, 59, 59, 900), 200ms},
        // A computer that slept through the night: it wakes long before its timer would.
        {"the clock leaps a day", QTime(12, 0), 24h},
    };
    for (const auto& [what, start, moved] : cases) {
        test::ManualClock clock(localTime(day, start));
        DayTurn turn(clock, nullptr, 20ms);
        int turns = 0;
        QObject::connect(&turn, &DayTurn::turned, [&] { ++turns; });
        clock.advance(moved);
        EXPECT_TRUE(test::waitUntil([&] { return turns == 1; })) << what;
    }
}

/// A manual clock that counts how often it is read.
class CountedClock final : public Clock {
public:
    explicit CountedClock(Timestamp start) : _clock(start) {}

    [[nodiscard]] Timestamp now() const override {
        ++_reads;
        return _clock.now();
    }
    void advance(std::chrono::microseconds span) { _clock.advance(span); }
    [[nodiscard]] int reads() const { return _reads; }

private:
    test::ManualClock _clock;
    mutable std::atomic<int> _reads = 0;
};

TEST(DayTurn, StaysQuietWhileTheDayIsTheSame) {
    CountedClock clock(localTime(QDate(2025, 3, 1), QTime(8, 0)));
    DayTurn turn(clock, nullptr, 1ms);
    int turns = 0;
    QObject::connect(&turn, &DayTurn::turned, [&] { ++turns; });
    clock.advance(15h);
    // It looks at the clock many times over, and tells of the day only once it changes.
    const int read = clock.reads();
    ASSERT_TRUE(test::waitUntil([&] { return clock.reads() > read + 20; }));
    EXPECT_EQ(turns, 0);
    clock.advance(10h);
    EXPECT_TRUE(test::waitUntil([&] { return turns == 1; }));
}

} // namespace
} // namespace orvel
