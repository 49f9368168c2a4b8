#pragma once

#include "support/app/test_app.h"
#include "support/manual_clock.h"
#include "utils/timestamp.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <functional>

#include <gtest/gtest.h>

namespace orvel::test {

/// A tenth of a second before the local day of `moment` ends.
[[nodiscard]] inline Timestamp lastMomentOfTheDayOf(const Timestamp& moment) {
    const QDate day = moment.toDateTime().toLocalTime().date();
    return Timestamp::fromDateTime(QDateTime(day, QTime(23, 59, 59, 900)));
}

/// Fails unless what `timeShown` gives, as told by the clock at its time, shows in the window and
/// is told again once `clock` passes midnight, though nothing else changes.
inline void expectToldAgainWhenTheDayTurns(const TestApp& app, ManualClock& clock,
                                           const std::function<QString()>& timeShown) {
    const QString today = timeShown();
    ASSERT_TRUE(app->waitFor(today));
    clock.advance(std::chrono::milliseconds(200));
    ASSERT_NE(timeShown(), today);
    EXPECT_TRUE(app->waitFor(timeShown()));
    EXPECT_FALSE(app->shows(today));
}

} // namespace orvel::test
