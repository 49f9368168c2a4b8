#include "utils/process_end_deadline.h"

#include "support/child_test.h"
#include "utils/literals.h"

#include <QSemaphore>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace orvel {
namespace {

constexpr auto workerVariable = "ORVEL_TEST_END_WORKER";
constexpr int codeOfAFailedRun = 7;

/// In the child: a run that ends with a worker still at work, which either never ends, as one
/// that a hung device holds, or ends once the deadline is set, as a slow write does. The run
/// itself failed, unless the worker is "hung after a good run".
TEST(ProcessEndDeadline, ChildEndsWithAWorkerAtWork) {
    ORVEL_CHILD_TEST_VALUE(worker, workerVariable);
    const int runCode = worker == u"hung after a good run" ? 0 : codeOfAFailedRun;
    QSemaphore started;
    QSemaphore deadlineSet;
    QThreadPool::globalInstance()->start([&] {
        started.release();
        if (worker == u"slow") {
            deadlineSet.acquire();
        } else {
            QSemaphore().acquire();
        }
    });
    started.acquire();
    const ProcessEndDeadline deadline(worker == u"slow" ? test::patience : 100ms, runCode);
    deadlineSet.release();
    QThreadPool::globalInstance()->waitForDone();
}

TEST(ProcessEndDeadline, EndsARunThatAWorkerHoldsButWaitsForOneThatEnds) {
    // A run cut short never says it went well.
    const std::pair<QString, int> cases[] = {{u"hung"_s, codeOfAFailedRun},
                                             {u"hung after a good run"_s, runCutShortExitCode},
                                             {u"slow"_s, 0}};
    for (const auto& [worker, code] : cases) {
        const auto child = test::startChildTest(u"ProcessEndDeadline.ChildEndsWithAWorkerAtWork"_s,
                                                workerVariable, worker);
        ASSERT_TRUE(child->waitForFinished(static_cast<int>(2 * test::patience.count())))
            << qPrintable(worker);
        EXPECT_EQ(child->exitStatus(), QProcess::NormalExit) << qPrintable(worker);
        EXPECT_EQ(child->exitCode(), code) << qPrintable(worker);
    }
}

} // namespace
} // namespace orvel
