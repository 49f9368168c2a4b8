/*
 * Runs tasks whose promises the test settles by hand, so it decides when each one ends and sees
 * which items have started by then.
 */
#include "services/tool_imports/run_bounded.h"
#include "support/waiting.h"
#include "utils/promise.h"

#include <gmock/gmock.h>

namespace orvel {
namespace {

TEST(RunBounded, KeepsToItsLimitAndOutlastsAFailure) {
    const Promise<> conversions[4];
    QList<int> started;
    auto run = runBounded(QList{0, 1, 2, 3}, 2, [&](int item) {
        started.append(item);
        return conversions[item].task();
    });
    EXPECT_EQ(started, (QList{0, 1}));

    // Item 1 fails and item 0 ends, yet only item 2 starts: the failed worker takes no more items,
    // while the other carries on.
    conversions[1].reject(std::runtime_error("first"));
    conversions[0].resolve();
    test::drainEvents();
    EXPECT_EQ(started, (QList{0, 1, 2}));
    EXPECT_FALSE(run.isReady());

    conversions[2].resolve();
    // The later failure is dropped, and the first is thrown once all work has ended.
    conversions[3].reject(std::runtime_error("second"));
    EXPECT_THAT([&] { test::await(std::move(run)); },
                testing::ThrowsMessage<std::runtime_error>("first"));
    EXPECT_EQ(started, (QList{0, 1, 2, 3}));
}

TEST(RunBounded, RunsNothingWithoutItemsOrWorkers) {
    // Throws if it is called at all, so a quiet end proves that no item ran.
    const auto never = [](qsizetype) -> QCoro::Task<> { throw std::logic_error("ran"); };
    EXPECT_NO_THROW(test::await(runBounded(0, 3, never)));
    EXPECT_NO_THROW(test::await(runBounded(3, 0, never)));
}

} // namespace
} // namespace orvel
