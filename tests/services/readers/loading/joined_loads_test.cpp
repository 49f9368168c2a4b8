/*
 * Runs JoinedLoads on loads that end only when a test settles their promise, so the order of
 * starts and ends is fixed. The fixture's join passes a key and a starter, wraps the resulting
 * task in wait, and returns a shared Waiter for the test to poll. The starter counts itself in
 * started, which tells a joined call from a new load.
 */
#include "services/readers/loading/joined_loads.h"

#include "support/waiting.h"
#include "utils/literals.h"

#include <QObject>

#include <gtest/gtest.h>

#include <stdexcept>

namespace orvel {
namespace {

/// A load that ends when the test says so.
QCoro::Task<> loadUntil(Promise<> finished) {
    co_await finished.task();
}

/// Notes when the task has ended, and how.
struct Waiter {
    bool done = false;
    bool failed = false;
};

// Takes both arguments by value, so the coroutine still owns them after its caller has returned. A
// failure sets failed first and then done, so whoever sees done can rely on failed.
QCoro::Task<> wait(QCoro::Task<> task, std::shared_ptr<Waiter> waiter) {
    try {
        co_await std::move(task);
    } catch (const std::exception&) {
        waiter->failed = true;
    }
    waiter->done = true;
}

class Loads : public testing::Test {
protected:
    /// Starts or joins a load of `key`; counts the loads started.
    std::shared_ptr<Waiter> join(const QString& key, const Promise<>& finished) {
        auto waiter = std::make_shared<Waiter>();
        waits.push_back(wait(loads.join(key,
                                        [&, finished] {
                                            ++started;
                                            return loadUntil(finished);
                                        }),
                             waiter));
        return waiter;
    }

    QObject owner;
    JoinedLoads loads{owner};
    int started = 0;
    // Declared last and so destroyed first: the waiting tasks go before the loads they wait on.
    std::vector<QCoro::Task<>> waits;
};

TEST_F(Loads, ACallerOfTheSameKeyJoinsAndAnOtherKeySupersedes) {
    const Promise<> spanish;
    const Promise<> french;
    const auto first = join(u"spa"_s, spanish);
    const auto joined = join(u"spa"_s, spanish);
    EXPECT_EQ(started, 1);
    const auto newer = join(u"fra"_s, french);
    EXPECT_EQ(started, 2);
    EXPECT_EQ(loads.keyInFlight(), u"fra"_s);

    spanish.resolve();
    test::drainEvents();
    EXPECT_FALSE(first->done) << "a caller of an older load waits for the newest";
    EXPECT_FALSE(joined->done);
    french.resolve();
    ASSERT_TRUE(test::waitUntil([&] { return first->done && joined->done && newer->done; }));
    EXPECT_FALSE(first->failed);
    EXPECT_FALSE(loads.keyInFlight());

    loads.forget();
    const Promise<> again;
    // The key is the one that has just ended, yet its starter must run again: started goes from 2
    // to 3.
    join(u"fra"_s, again);
    EXPECT_EQ(started, 3) << "after the load ended the next one starts afresh";
    again.resolve();
}

TEST_F(Loads, AFailureReachesThoseWhoWaitForIt) {
    const Promise<> failing;
    const auto waiter = join(u"eng"_s, failing);
    failing.reject(std::runtime_error("no root"));
    ASSERT_TRUE(test::waitUntil([&] { return waiter->done; }));
    EXPECT_TRUE(waiter->failed);
    EXPECT_FALSE(loads.keyInFlight());
}

} // namespace
} // namespace orvel
