#include "services/content/progress_throttle.h"

#include "support/waiting.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

// A transfer whose bytes come in a burst and then stall shows all that came, not what it had at
// the burst's start.
TEST(ProgressThrottle, PassesOnWhatItHeldBackOnceItsTenthOfASecondIsOver) {
    QList<std::pair<qint64, qint64>> reports;
    ProgressThrottle progress([&](qint64 done, qint64 total) { reports.append({done, total}); });
    progress(0, 1000);
    for (qint64 done = 100; done <= 500; done += 100) {
        progress(done, 1000);
    }
    ASSERT_EQ(reports, (QList<std::pair<qint64, qint64>>{{0, 1000}})) << "held within the tenth";
    ASSERT_TRUE(test::waitUntil([&] { return reports.size() == 2; }));
    EXPECT_EQ(reports.back(), (std::pair<qint64, qint64>{500, 1000}));

    // The end goes out at once, and nothing held is passed on again after it.
    progress(1000, 1000);
    progress.finish();
    EXPECT_EQ(reports.back(), (std::pair<qint64, qint64>{1000, 1000}));
    EXPECT_EQ(reports.size(), 3);
}

} // namespace
} // namespace orvel
