/*
 * Checks the minute and second labels of audio positions: a part of a second is dropped, so 59'999
 * ms shows 0:59, minutes run on past 60 without hours, negative input shows 0:00, and longer times
 * stay at 99999:59.
 */
#include "utils/clock_label.h"
#include "utils/literals.h"

#include <limits>

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(ClockLabel, ShowsMinutesAndSecondsWithinSaneBounds) {
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    const std::pair<qint64, QString> cases[] = {
        {0, u"0:00"_s},
        {59'999, u"0:59"_s},
        {65'000, u"1:05"_s},
        {(62 * 60 + 5) * 1000, u"62:05"_s},
        {-1, u"0:00"_s},
        {std::numeric_limits<qint64>::min(), u"0:00"_s},
        {(99'999LL * 60 + 59) * 1000, u"99999:59"_s},
        {100'000LL * 60 * 1000, u"99999:59"_s},
        {most, u"99999:59"_s},
    };
    for (const auto& [milliseconds, shown] : cases) {
        EXPECT_EQ(formatAudioPositionMs(milliseconds), shown) << milliseconds;
    }
    EXPECT_EQ(formatAudioSeconds(most), u"99999:59"_s);
    // Negating the highest value gives one above the lowest, so the negation cannot overflow.
    EXPECT_EQ(formatAudioSeconds(-most), u"0:00"_s);
}

} // namespace
} // namespace orvel
