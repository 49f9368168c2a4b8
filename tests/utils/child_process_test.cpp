/*
 * Runs real shell commands and checks how each run ends, what its streams deliver, and that no
 * program outlives the object that owns it. The simpler tests await a whole run through runScript,
 * while those on streaming, piping and ownership hold the ChildProcess themselves. Whoever awaits
 * finished() gets a result with its ending, or Cancelled when the object is destroyed first. The
 * scripts and the checks of /proc need a Linux system.
 */
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/child_process.h"
#include "utils/literals.h"

#include <QAbstractEventDispatcher>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::await;
using enum ProcessResult::Ending;

ProcessResult runScript(const QString& script, ProcessOptions options = {}, QByteArray input = {}) {
    return await(runProcess(u"sh"_s, {u"-c"_s, script}, options, std::move(input)));
}

TEST(ChildProcess, ReportsOutputTheEndOfErrorsAndTheExitCode) {
    // The script writes 13 bytes of errors and the limit is 6, so only the last six remain:
    // "reason".
    const auto result =
        runScript(u"cat; printf 'noise: reason' >&2; exit 3"_s, {.maxErrorBytes = 6}, "heard");
    EXPECT_EQ(result.ending, exited);
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.output, "heard"_ba);
    EXPECT_EQ(result.errorOutput, u"reason"_s);
    EXPECT_FALSE(result.succeeded());
}

TEST(ChildProcess, TellsItsEndingsApart) {
    EXPECT_TRUE(runScript(u"cat"_s).succeeded());
    // The program exits without reading its megabyte of input, more than a pipe holds. The broken
    // pipe must not turn its success into a failure.
    EXPECT_TRUE(runScript(u"true"_s, {}, QByteArray(1 << 20, 'x')).succeeded());
    EXPECT_EQ(runScript(u"kill -9 $$"_s).ending, crashed);
    // With exec the shell becomes sleep itself, so ending the process leaves no child of the shell
    // behind.
    EXPECT_EQ(runScript(u"exec sleep 600"_s, {.timeout = 10ms}).ending, timedOut);

    ChildProcess missing(u"/no/such/program"_s, {});
    missing.write("ignored");
    EXPECT_FALSE(await(missing.started()));
    EXPECT_EQ(await(missing.finished()).ending, failedToStart);

    ChildProcess endless(u"cat"_s, {});
    // Ending a run through its object counts as killed, whereas the script above that killed
    // itself counts as crashed.
    endless.kill();
    EXPECT_EQ(await(endless.finished()).ending, killed);
}

TEST(ChildProcess, StreamsBothWaysBeyondWhatAPipeHolds) {
    ChildProcess process(u"cat"_s, {}, {.streamOutput = true});
    qsizetype received = 0;
    QObject::connect(&process, &ChildProcess::outputReceived,
                     [&received](const QByteArray& bytes) { received += bytes.size(); });
    process.write("x");
    // The first byte must come back while the input is still open, which shows that output is
    // passed on as it arrives.
    ASSERT_TRUE(test::waitUntil([&] { return received == 1; }));
    process.write(QByteArray(3'000'000, 'y'));
    // cat ends only when its input does, so without this the wait below would not finish.
    process.closeInput();
    EXPECT_TRUE(await(process.finished()).succeeded());
    EXPECT_EQ(received, 3'000'001);
}

TEST(ChildProcess, DiesWithItsObjectEvenInsideItsOwnSignal) {
    auto process =
        std::make_unique<ChildProcess>(u"sh"_s, QStringList{u"-c"_s, u"echo $$; exec sleep 600"_s},
                                       ProcessOptions{.streamOutput = true});
    QString entry;
    QObject::connect(process.get(), &ChildProcess::outputReceived, [&](const QByteArray& id) {
        // The shell prints its own process id and exec keeps it for sleep, so this entry vanishes
        // once the program has ended and been reaped.
        entry = u"/proc/"_s + QString::fromLatin1(id.trimmed());
        // Deletes the sender while its signal is still being delivered.
        process.reset();
    });
    EXPECT_THROW(await(process->finished()), Cancelled);
    EXPECT_TRUE(test::waitUntil([&] { return !QFileInfo::exists(entry); }));
}

TEST(ChildProcess, PipesOneProgramIntoAnotherPastUs) {
    QObject owner;
    // Sets the variable that the first script reads, so the count of 3,000,000 also shows that the
    // prepare hook ran before the start.
    const auto sized = [](QProcess& process) {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"SIZE"_s, u"3000000"_s);
        process.setProcessEnvironment(environment);
    };
    const auto whole = ChildProcess::startPiped(u"sh"_s, {u"-c"_s, u"head -c $SIZE /dev/zero"_s},
                                                {.prepare = sized}, u"wc"_s, {u"-c"_s}, {}, &owner);
    EXPECT_TRUE(await(whole.first->finished()).succeeded());
    EXPECT_EQ(await(whole.second->finished()).output.trimmed(), "3000000"_ba);

    // A reader that stops, or never starts, leaves the writer without one.
    const auto early =
        ChildProcess::startPiped(u"yes"_s, {}, {}, u"head"_s, {u"-c1"_s}, {}, &owner);
    // yes writes without end. Once head has its one byte and exits, the next write raises SIGPIPE,
    // which ends yes by a signal and so counts as crashed.
    EXPECT_EQ(await(early.first->finished()).ending, crashed);
    EXPECT_EQ(await(early.second->finished()).output, "y"_ba);
    const auto missing =
        ChildProcess::startPiped(u"yes"_s, {}, {}, u"/no/such/program"_s, {}, {}, &owner);
    EXPECT_EQ(await(missing.second->finished()).ending, failedToStart);
    EXPECT_EQ(await(missing.first->finished()).ending, crashed);
}

struct LoopOwnedRun {
    QString entry;
    QPointer<QProcess> program;
    bool cancelled = false;
};

// Takes the record by value, so the shared pointer in the coroutine keeps it alive after the
// thread's objects are gone.
QCoro::Task<> awaitRun(ChildProcess* process, std::shared_ptr<LoopOwnedRun> run) {
    try {
        co_await process->finished();
    } catch (const Cancelled&) {
        run->cancelled = true;
    }
}

TEST(ChildProcess, DiesWithTheEventLoopThatOwnsIt) {
    // As a run still going when the application ends: the loop's own end destroys it.
    QThread thread;
    QObject inThread;
    inThread.moveToThread(&thread);
    const auto run = std::make_shared<LoopOwnedRun>();
    thread.start();
    QMetaObject::invokeMethod(&inThread, [run] {
        // The thread's event dispatcher is the parent, so the process is deleted with it and not
        // by this code.
        auto* process =
            new ChildProcess(u"sh"_s, {u"-c"_s, u"echo $$; exec sleep 600"_s},
                             {.streamOutput = true}, QAbstractEventDispatcher::instance());
        run->program = process->findChild<QProcess*>();
        QObject::connect(process, &ChildProcess::outputReceived, [run](const QByteArray& id) {
            run->entry = u"/proc/"_s + QString::fromLatin1(id.trimmed());
            // The loop is told to quit only after the id is noted, so the program is surely
            // running when its owner goes.
            QThread::currentThread()->quit();
        });
        launch(awaitRun(process, run));
    });
    // The thread has ended once this returns, so the record can be read here without a lock.
    ASSERT_TRUE(thread.wait(test::patience));

    EXPECT_TRUE(run->cancelled);
    EXPECT_TRUE(run->program.isNull());
    ASSERT_FALSE(run->entry.isEmpty());
    // Checked at once, without a wait: the program must be gone by the time the thread has ended.
    EXPECT_FALSE(QFileInfo::exists(run->entry));
}

} // namespace
} // namespace orvel
