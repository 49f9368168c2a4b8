/*
 * Checks the coroutine helpers for promises, owners, worker lanes, timeouts and clean-ups by
 * running small flows and reading what they leave behind. Flows started with launch() write to a
 * log or counter that outlives them, and await() or drainEvents() turns the event loop when a
 * result is due. Where the order between threads matters, semaphores or files hold one side back
 * instead of a sleep. Many tests destroy a promise, owner, worker or queue early, since what
 * happens to those still waiting is the point.
 */
#include "support/busy_pool.h"
#include "support/child_test.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "utils/serial_worker.h"
#include "utils/turn_queue.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <gmock/gmock.h>
#include <optional>
#include <thread>

namespace orvel {
namespace {

using test::await;

QCoro::Task<QString> give(QString* kept) {
    co_return *kept;
}

QCoro::Task<> record(QCoro::Task<int> task, QStringList* log) {
    // The guard also runs when the coroutine is unwound while it waits. A result thus logs "7 end"
    // and a failure its message and "end", while "end" alone means that neither a value nor a
    // std::exception arrived.
    const auto unwound = qScopeGuard([log] { log->append(u"end"_s); });
    try {
        log->append(QString::number(co_await std::move(task)));
    } catch (const std::exception& error) {
        log->append(QString::fromUtf8(error.what()));
    }
}

struct WorkOwner : QObject {
    bool picking = false;
    int underWay = 0;
};

TEST(MarkedUnderWay, HoldsAFlagOrACountWhileItLivesAndLeavesAnOwnerThatWent) {
    auto owner = std::make_unique<WorkOwner>();
    {
        const auto picking = markedUnderWay(owner.get(), &WorkOwner::picking);
        const auto first = markedUnderWay(owner.get(), &WorkOwner::underWay);
        {
            const auto second = markedUnderWay(owner.get(), &WorkOwner::underWay);
            // A count goes up and down with each mark, 2 here and 1 after the inner block, while a
            // flag is simply set and cleared.
            EXPECT_EQ(owner->underWay, 2);
        }
        EXPECT_TRUE(owner->picking);
        EXPECT_EQ(owner->underWay, 1);
    }
    EXPECT_FALSE(owner->picking);
    EXPECT_EQ(owner->underWay, 0);

    // The optional allows the mark to end at a chosen moment, after its owner. Its end must then
    // leave the freed counter alone.
    auto outlived = std::optional(markedUnderWay(owner.get(), &WorkOwner::underWay));
    owner.reset();
    outlived.reset();
}

TEST(Task, CopiesWhatItReturnsByReference) {
    QString kept = u"take"_s;
    EXPECT_EQ(await(give(&kept)), u"take"_s);
    // Had the coroutine moved the string out instead of copying it, the caller's own would be
    // empty now.
    EXPECT_EQ(kept, u"take"_s);
}

TEST(SerialWorker, RunsEveryJobGivenBeforeItWasDestroyed) {
    for (const SerialWorker::Lane lane : {SerialWorker::Lane::shared, SerialWorker::Lane::urgent}) {
        auto worker = std::make_unique<SerialWorker>(lane);
        QSemaphore gate;
        auto first = worker->run([&gate] {
            gate.acquire();
            return 1;
        });
        auto second = worker->run([] { return 2; });
        // The first job is blocked and the second still queued at this point. The destructor must
        // not wait for them, since the gate opens only on the next line: a worker that joined its
        // jobs here would hang.
        worker.reset();
        gate.release();
        EXPECT_EQ(await(std::move(first)), 1);
        EXPECT_EQ(await(std::move(second)), 2);
    }
}

TEST(SerialWorker, AnUrgentJobFollowsTheOneBeforeWhileTheEventLoopIsBusy) {
    SerialWorker worker(SerialWorker::Lane::urgent);
    std::atomic<int> order = 0;
    QSemaphore firstMayEnd;
    QSemaphore secondEnded;
    auto first = worker.run([&order, &firstMayEnd] {
        firstMayEnd.acquire();
        order = 1;
    });
    auto second = worker.run([&order, &secondEnded] {
        // The value is -1 if this job ran before the first had stored its 1, so a wrong order
        // shows in the final check.
        order = order == 1 ? 2 : -1;
        secondEnded.release();
    });
    // Both are given before the first may end. Nothing here turns the event loop.
    firstMayEnd.release();
    // await() would turn the event loop and so hide a worker that needs the loop to pass from one
    // job to the next. The semaphore blocks this thread instead.
    EXPECT_TRUE(secondEnded.tryAcquire(1, int(test::patience.count())));
    EXPECT_EQ(order, 2);
    await(std::move(first));
    await(std::move(second));
}

TEST(Promise, GivesEveryWaiterTheFirstResultFromTheEventLoop) {
    QStringList log;
    const Promise<int> promise;
    launch(record(promise.task(), &log));
    launch(record(promise.task(), &log));
    EXPECT_TRUE(promise.resolve(7));
    // The first outcome stands: a settled promise refuses another and says so by returning false.
    EXPECT_FALSE(promise.reject(std::runtime_error("late")));
    // Settling does not resume the waiters on the spot. They go on only when the loop turns, in
    // the order in which they began to wait.
    EXPECT_TRUE(log.isEmpty());
    test::drainEvents();
    EXPECT_EQ(log.join(u' '), u"7 end 7 end"_s);
    EXPECT_TRUE(promise.task().isReady());
}

TEST(Promise, UnwindsItsWaitersWhenDropped) {
    QStringList log;
    // The promise is a temporary and dies at the end of this statement, with the flow already
    // waiting on it. The flow ends without any turn of the loop.
    launch(record(Promise<int>().task(), &log));
    EXPECT_EQ(log.join(u' '), u"end"_s);
}

// Hands the turn to the caller, so that it stays taken after this coroutine has ended.
QCoro::Task<> keepTurn(TurnQueue* queue, TurnQueue::Turn* kept) {
    *kept = co_await queue->next();
}

QCoro::Task<> waitForTurn(TurnQueue* queue, int* unwound) {
    const auto counted = qScopeGuard([unwound] { ++*unwound; });
    co_await queue->next();
}

// Without an event loop to wake them on, as at exit, waiters unwind where their promise settles:
// each one's end releases the next, and that must not nest.
TEST(TurnQueue, UnwindsAnyNumberOfWaitersWithoutAnEventLoop) {
    // At a mere 100 bytes of stack for each nested release, this many would need 10 MB.
    constexpr int waiters = 100'000;
    int unwound = 0;
    std::thread([&unwound] {
        // Declared outside the queue's block, so the turn outlives the queue and holds back the
        // waiters while they are launched.
        TurnQueue::Turn first;
        {
            TurnQueue queue;
            launch(keepTurn(&queue, &first));
            for (int i = 0; i < waiters; ++i) {
                launch(waitForTurn(&queue, &unwound));
            }
        }
        first.reset();
    }).join();
    // The guard counts each waiter once, whether it got its turn or was unwound.
    EXPECT_EQ(unwound, waiters);
}

TEST(Guarded, HidesBothResultAndFailureOnceTheOwnerIsGone) {
    QStringList log;
    const Promise<int> succeeds;
    const Promise<int> fails;
    {
        // The owner dies at the end of this block, before either promise is settled.
        const QObject owner;
        launch(record(guarded(&owner, succeeds.task()), &log));
        launch(record(guarded(&owner, fails.task()), &log));
    }
    succeeds.resolve(1);
    fails.reject(std::runtime_error("failed"));
    test::drainEvents();
    EXPECT_EQ(log.join(u' '), u"end end"_s);

    // The same two promises, already settled, give their outcome to a task whose owner still
    // lives. So it was the missing owner that hid them above.
    const QObject living;
    EXPECT_EQ(await(guarded(&living, succeeds.task())), 1);
    EXPECT_THROW(await(guarded(&living, fails.task())), std::runtime_error);
}

TEST(OffThread, RunsElsewhereAndKeepsResultAndException) {
    EXPECT_NE(await(offThread([] { return QThread::currentThread(); })), QThread::currentThread());
    // A unique_ptr can't be copied, so this compiles only if both the callable and its result are
    // moved all the way.
    EXPECT_EQ(*await(offThread([p = std::make_unique<int>(3)]() mutable { return std::move(p); })),
              3);
    EXPECT_THAT([] { await(offThread([] { throw std::out_of_range("disk full"); })); },
                testing::ThrowsMessage<std::out_of_range>("disk full"));
}

TEST(OffThreadInBackground, LeavesThePoolAndTheWindowFreeWhateverIsQueued) {
    EXPECT_NE(await(offThreadInBackground([] { return QThread::currentThread(); })),
              QThread::currentThread());
    EXPECT_THAT([] { await(offThreadInBackground([] { throw std::out_of_range("disk full"); })); },
                testing::ThrowsMessage<std::out_of_range>("disk full"));

    // More long loads than there are processors, each held until released.
    QSemaphore released;
    std::vector<QCoro::Task<int>> loads;
    for (int load = 0; load < QThread::idealThreadCount() + 1; ++load) {
        loads.push_back(offThreadInBackground([&released, load] {
            released.acquire();
            return load;
        }));
    }
    // The loads are all still held here, so this can finish only if offThread does not share their
    // threads.
    EXPECT_EQ(await(offThread([] { return 7; })), 7);
    // Each load takes one permit, so fewer permits than loads would leave some blocked for good.
    released.release(int(loads.size()));
    for (int load = 0; load < int(loads.size()); ++load) {
        // Each task gives its own number, whatever order the loads ran in.
        EXPECT_EQ(await(std::move(loads[load])), load);
    }
}

// Copies of hundreds of MB may hold both prompt workers for seconds, and a backup the long work
// for minutes, while a recording's marker must be written at once.
TEST(OffThreadUrgently, RunsWhileEveryOtherLaneIsHeld) {
    const test::BusyPool pool;
    const test::BusyPromptWork copies;
    const test::BusyLongWork longWork;
    // Without this check the test could pass while a lane still had room, and would prove nothing.
    ASSERT_TRUE(copies.isFilled() && longWork.isFilled());
    EXPECT_NE(await(offThreadUrgently([] { return QThread::currentThread(); })),
              QThread::currentThread());
    EXPECT_THAT([] { await(offThreadUrgently([] { throw std::out_of_range("disk full"); })); },
                testing::ThrowsMessage<std::out_of_range>("disk full"));
}

// Both halves of the test use this name: the parent passes the folder under it and the child reads
// it back.
constexpr auto endingFolderVariable = "ORVEL_TEST_ENDING_FOLDER";

/// In the child: a write of the urgent lane, such as a running recording's note, is under way as
/// the application object ends, and is held there until the parent has seen the end begin.
TEST(UrgentLane, ChildEndsWhileAWriteRuns) {
    ORVEL_CHILD_TEST_VALUE(folder, endingFolderVariable);
    // The folder is captured by copy, because the test body returns while this job is still
    // waiting.
    detail::startUrgently([folder] {
        const QDir place(folder);
        if (test::waitWithoutEventsUntil(
                folder, [&place] { return QFile::exists(place.filePath(u"go"_s)); })) {
            // Opening the file for writing creates it, and its existence is all that the parent
            // looks for.
            QFile(place.filePath(u"written"_s)).open(QIODevice::WriteOnly);
        }
    });
    // Noted after the lanes were made, so that it runs before their end.
    qAddPostRoutine([] { test::tellParent("ending"); });
}

TEST(UrgentLane, RunsAWriteToItsEndBeforeTheApplicationEnds) {
    const QTemporaryDir folder;
    const auto child = test::startChildTest(u"UrgentLane.ChildEndsWhileAWriteRuns"_s,
                                            endingFolderVariable, folder.path());
    // The order carries the proof. The child's line shows that its end has begun, only then does
    // the parent create "go", and the child writes only after that. If "written" exists at the
    // end, the application waited for the job.
    ASSERT_TRUE(test::waitForLine(*child, "ending"));
    ASSERT_TRUE(QFile(folder.filePath(u"go"_s)).open(QIODevice::WriteOnly));
    ASSERT_TRUE(child->waitForFinished(static_cast<int>(test::patience.count())));
    EXPECT_EQ(child->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child->exitCode(), 0);
    EXPECT_TRUE(QFile::exists(folder.filePath(u"written"_s)));
}

TEST(WithTimeout, GivesUpButLetsTheTaskGoOn) {
    const Promise<int> slow;
    EXPECT_THROW(await(withTimeout(slow.task(), 1ms)), TimeoutError);
    slow.resolve(5);
    // The timeout above did not cancel the promise's work, so the late result still arrives. A
    // task that is already finished gives its value even with a limit of 0 ms.
    EXPECT_EQ(await(withTimeout(slow.task(), 0ms)), 5);
    await(withTimeout(delay(1ms), 1h));
    // The promise dies in this statement, so nothing can settle the task any more. It must end as
    // cancelled at once and not after the hour.
    auto abandoned = Promise<>().task();
    EXPECT_THROW(await(withTimeout(std::move(abandoned), 1h)), Cancelled);
}

// The entry is taken by value because the coroutine goes on after its caller's temporaries are
// gone. The delay makes the clean-up end on a later turn, so a flow that did not await it would
// leave the log short.
QCoro::Task<> note(QStringList* log, QString entry) {
    co_await delay(0ms);
    log->append(entry);
}

TEST(WithCleanup, AwaitsTheCleanUpHoweverTheTaskEndedAndGivesTheTasksOutcome) {
    QStringList log;
    const auto cleanUp = [&log] { return note(&log, u"clean"_s); };
    EXPECT_EQ(await(withCleanup(readyTask(4), cleanUp)), 4);
    EXPECT_THAT(
        [&] {
            await(withCleanup(offThread([] { throw std::out_of_range("disk full"); }), cleanUp));
        },
        testing::ThrowsMessage<std::out_of_range>("disk full"));
    EXPECT_EQ(log, QStringList({u"clean"_s, u"clean"_s}));

    // The flow ends only once an awaited clean-up has.
    const Promise<> cleanUpEnds;
    auto waiting = withCleanup(readyTask(), [&cleanUpEnds] { return cleanUpEnds.task(); });
    test::drainEvents();
    EXPECT_FALSE(waiting.isReady());
    cleanUpEnds.resolve();
    await(std::move(waiting));

    int released = 0;
    // A clean-up may also be a plain function that returns nothing to await.
    await(withCleanup(readyTask(), [&released] { ++released; }));
    EXPECT_EQ(released, 1);
}

TEST(WithCleanup, ACleanUpThatFailsReplacesTheOutcome) {
    const auto failingCleanUp = [] { return offThread([] { throw std::logic_error("stuck"); }); };
    EXPECT_THAT([&] { await(withCleanup(readyTask(1), failingCleanUp)); },
                testing::ThrowsMessage<std::logic_error>("stuck"));
    // Both the task and the clean-up fail here, and the clean-up's error is the one that arrives:
    // "disk full" is lost.
    EXPECT_THAT(
        [&] {
            await(withCleanup(offThread([] { throw std::out_of_range("disk full"); }),
                              failingCleanUp));
        },
        testing::ThrowsMessage<std::logic_error>("stuck"));
}

TEST(WithCleanup, CleansUpOnlyAfterTheFailuresItIsGiven) {
    int cleanUps = 0;
    const auto count = [&cleanUps] { ++cleanUps; };
    const Promise<> cancelled;
    // The type argument limits the clean-up to failures of that type. A cancellation is not a
    // std::exception, so the count stays at 0 here, and the out_of_range below raises it to 1.
    auto dropped = withCleanup<std::exception>(cancelled.task(), count);
    cancelled.reject(Cancelled());
    EXPECT_THROW(await(std::move(dropped)), Cancelled);
    EXPECT_EQ(cleanUps, 0);
    EXPECT_THROW(
        await(withCleanup<std::exception>(offThread([] { throw std::out_of_range("x"); }), count)),
        std::out_of_range);
    EXPECT_EQ(cleanUps, 1);
    // Without a type argument a cancellation is cleaned up after as well, which makes the count 2.
    auto unfiltered = Promise<>();
    auto cleaned = withCleanup(unfiltered.task(), count);
    unfiltered.reject(Cancelled());
    EXPECT_THROW(await(std::move(cleaned)), Cancelled);
    EXPECT_EQ(cleanUps, 2);
}

TEST(IsFailureOf, TellsWhatAFailureHolds) {
    const auto outOfRange = std::make_exception_ptr(std::out_of_range("x"));
    EXPECT_TRUE(isFailureOf<std::out_of_range>(outOfRange));
    EXPECT_TRUE(isFailureOf<std::exception>(outOfRange));
    EXPECT_FALSE(isFailureOf<std::runtime_error>(outOfRange));
    EXPECT_FALSE(isFailureOf<std::exception>(std::make_exception_ptr(Cancelled())));
}

// The leak checker fails the program if this flow is not unwound at exit.
TEST(Delay, IsUnwoundWhenTheEventLoopEnds) {
    // Neither the delay nor its limit can run out during the test, so both are still pending when
    // it is over.
    auto waiting = withTimeout(delay(1h), 2h);
    EXPECT_FALSE(waiting.isReady());
}

} // namespace
} // namespace orvel
