/*
 * Runs single tests of this same test binary as child processes, so that a test can kill one at a
 * chosen or random moment, time it, or give it other rights or a small disk. An environment
 * variable marks the child, which answers over standard output a line at a time while the parent
 * blocks on the pipe. The killing and timing helpers start a child, wait for a line, a count or a
 * condition, and then kill it. The last two runners let the child end by itself and look for
 * gtest's pass line in its output.
 */
#include "support/child_test.h"

#include "support/waiting.h"
#include "utils/files.h"
#include "utils/literals.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace orvel::test {

std::unique_ptr<QProcess> startChildTest(const QString& name, const char* variable,
                                         const QString& value) {
    auto child = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(variable), value);
    child->setProcessEnvironment(environment);
    // Standard output stays on the pipe for the lines that the parent reads, while errors go
    // straight to the parent's own error stream.
    child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child->start(QCoreApplication::applicationFilePath(), {u"--gtest_filter="_s + name});
    EXPECT_TRUE(child->waitForStarted());
    return child;
}

void killWithin(QProcess& child, std::chrono::microseconds within, QRandomGenerator& random) {
    // The bound itself is left out: with 5000 microseconds the delay is 0 to 4999, so that
    // repeated kills strike at different points of the child's work.
    QThread::usleep(random.bounded(quint64(within.count())));
    child.kill();
    // Waiting without a limit reaps the child and also collects what it wrote before it died,
    // which `killOnceCounted` reads afterwards.
    child.waitForFinished(-1);
}

int killOnceCounted(QProcess& child, int count, std::chrono::microseconds within,
                    QRandomGenerator& random, std::chrono::milliseconds silence) {
    int last = 0;
    // The silence limits the wait for each new piece of output, not the whole run. The loop also
    // ends when the child exits early, so the result may lie below `count`.
    while (last < count && child.waitForReadyRead(static_cast<int>(silence.count()))) {
        while (child.canReadLine()) {
            last = child.readLine().trimmed().toInt();
        }
    }
    killWithin(child, within, random);
    // The child goes on working during the random delay. If it was awaited at 5 and told 6 and 7
    // before the kill, the result is 7. The maximum keeps a line that is no number, which reads as
    // 0, from lowering the count.
    while (child.canReadLine()) {
        last = std::max(last, child.readLine().trimmed().toInt());
    }
    return last;
}

namespace {

/// `child` started and run until it writes `line`; none, and the child killed, where it never does.
std::unique_ptr<QProcess> childTestAtLine(const ChildTest& child, QByteArrayView line) {
    auto process = startChildTest(child.name, child.variable, child.value);
    // Where the line never comes, `process` goes out of scope here, and the destructor of QProcess
    // kills the child.
    return waitForLine(*process, line) ? std::move(process) : nullptr;
}

/// From now until `child` writes `line`, after which it is killed; none where it never does.
std::optional<std::chrono::microseconds> timeUntilLine(QProcess& child, QByteArrayView line) {
    QElapsedTimer timer;
    timer.start();
    const bool written = waitForLine(child, line);
    // Taken before the kill, so that ending the child does not count towards the time.
    const std::chrono::microseconds taken(timer.nsecsElapsed() / 1000);
    child.kill();
    child.waitForFinished(-1);
    return written ? std::optional(taken) : std::nullopt;
}

} // namespace

bool killChildTestOnLine(const ChildTest& child, QByteArrayView line) {
    const auto process = childTestAtLine(child, line);
    if (process) {
        process->kill();
        process->waitForFinished(-1);
    }
    return process != nullptr;
}

bool killChildTestOnLine(const ChildTest& child, QByteArrayView line,
                         std::chrono::microseconds within, QRandomGenerator& random) {
    const auto process = childTestAtLine(child, line);
    if (process) {
        killWithin(*process, within, random);
    }
    return process != nullptr;
}

bool killChildTestOnceTrue(const ChildTest& child, const QString& folder,
                           const std::function<bool()>& condition, std::chrono::microseconds within,
                           QRandomGenerator& random, std::chrono::milliseconds timeout) {
    const auto process = startChildTest(child.name, child.variable, child.value);
    // A false return leaves the child to the destructor of `process`, which kills it.
    if (!waitWithoutEventsUntil(folder, condition, timeout)) {
        return false;
    }
    killWithin(*process, within, random);
    return true;
}

std::optional<std::chrono::microseconds> timeFromTrueToLine(const ChildTest& child,
                                                            const QString& folder,
                                                            const std::function<bool()>& condition,
                                                            QByteArrayView line) {
    const auto process = startChildTest(child.name, child.variable, child.value);
    if (!waitWithoutEventsUntil(folder, condition)) {
        return std::nullopt;
    }
    // The clock starts once the condition has been seen to hold, so the time the child needed to
    // get that far is left out.
    return timeUntilLine(*process, line);
}

std::optional<std::chrono::microseconds> timeBetweenLines(const ChildTest& child,
                                                          QByteArrayView from, QByteArrayView to) {
    const auto process = childTestAtLine(child, from);
    if (!process) {
        return std::nullopt;
    }
    return timeUntilLine(*process, to);
}

void killLifeAfterLife(const ChildTest& child, const ChildLives& lives, QRandomGenerator& random,
                       const std::function<void(int& counted, int life)>& check) {
    int last = 0;
    for (int life = 0; life < lives.lives; ++life) {
        const auto process = startChildTest(child.name, child.variable, child.value);
        // `bounded` leaves its upper end out, hence the + 1. With `last` at 12 and 3 to 5 further
        // counts, the child is killed after it has told 15, 16 or 17.
        const int further = random.bounded(lives.fewestFurther, lives.mostFurther + 1);
        int counted =
            killOnceCounted(*process, last + further, lives.within, random, lives.silence);
        // Each life has to get beyond the one before. A child that tells nothing gives 0 and fails
        // here, in the first life too.
        ASSERT_GT(counted, last) << "life " << life;
        check(counted, life);
        // A fatal assertion inside `check` returns only from `check`, so the loop has to look for
        // it and stop.
        if (testing::Test::HasFatalFailure()) {
            return;
        }
        // `check` takes the count by reference and may change it; the next life is measured from
        // what it leaves.
        last = counted;
    }
}

bool waitForLine(QProcess& child, QByteArrayView line, std::chrono::milliseconds silence) {
    while (child.waitForReadyRead(static_cast<int>(silence.count()))) {
        while (child.canReadLine()) {
            if (child.readLine().trimmed() == line) {
                return true;
            }
        }
    }
    return false;
}

void noteCount(const QString& folder, int count) {
    writeFileDurably(QDir(folder).filePath(u"counted"_s), QByteArray::number(count));
}

int notedCount(const QString& folder) {
    // A missing note and one that is not a number both read as 0.
    return tryReadFile(QDir(folder).filePath(u"counted"_s)).value_or("0").toInt();
}

void tellParent(int count) {
    std::printf("%d\n", count);
    // Standard output is buffered in full when it is a pipe. Without the flush the parent would
    // not see the line in time, and a kill would lose it.
    std::fflush(stdout);
}

void tellParent(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

void tellParentAndAwaitTheKill(const char* line) {
    tellParent(line);
    // `pause` returns after a handled signal, so it is called again. As this function never
    // returns, nothing after the call in the child runs, destructors included.
    for (;;) {
        ::pause();
    }
}

std::optional<QString> childTestValue(const char* variable) {
    // An empty value counts as unset, so a child test needs a value that is not empty to know that
    // it is one.
    const QString value = qEnvironmentVariable(variable);
    return value.isEmpty() ? std::nullopt : std::optional(value);
}

void runChildTestAsOrdinaryUser(const QString& name, const char* variable) {
    QStringList command{QCoreApplication::applicationFilePath(),
                        u"--gtest_also_run_disabled_tests"_s, u"--gtest_filter="_s + name};
    const bool asSuperuser = ::geteuid() == 0;
    // The superuser is not held back by file permissions, so the test has to run as another user
    // there. The folder then lies directly in /tmp, whatever temporary folder the superuser's
    // environment names.
    const QTemporaryDir folder(asSuperuser ? u"/tmp/orvel-rights-XXXXXX"_s
                                           : QDir::tempPath() + u"/orvel-rights-XXXXXX"_s);
    if (asSuperuser) {
        const passwd* user = ::getpwnam("nobody");
        if (user == nullptr || QStandardPaths::findExecutable(u"setpriv"_s).isEmpty()) {
            GTEST_SKIP() << "There is no ordinary user to try the rights with";
        }
        // QTemporaryDir makes a folder that its owner alone may enter, so it has to be handed over
        // before the child can use it.
        ASSERT_EQ(::chown(QFile::encodeName(folder.path()).constData(), user->pw_uid, user->pw_gid),
                  0);
        command = QStringList{u"setpriv"_s,
                              u"--reuid=%1"_s.arg(user->pw_uid),
                              u"--regid=%1"_s.arg(user->pw_gid),
                              u"--clear-groups"_s,
                              u"env"_s,
                              u"TMPDIR="_s + folder.path()} +
                  command;
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(variable), folder.path());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(command.first(), command.mid(1));
    ASSERT_TRUE(child.waitForFinished(static_cast<int>(2 * patience.count())));
    const QByteArray output = child.readAll();
    // The count matters: a filter that matches nothing also ends well, but reports 0 tests, and so
    // does a child that skipped its test.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

void runChildTestOnSmallDisk(const QString& name, const char* variable, const QString& value,
                             const QString& mountPoint, int megabytes) {
    constexpr int cannotMount = 77;
    const QStringList ownMounts{u"unshare"_s, u"--map-root-user"_s, u"--mount"_s};
    // A trial run with `true` shows whether a user and mount namespace can be had. A missing
    // `unshare` gives a negative result and leads to the skip as well.
    if (QProcess::execute(ownMounts.first(), ownMounts.mid(1) << u"true"_s) != 0) {
        GTEST_SKIP() << "This system lets no process have mounts of its own";
    }
    // After `sh -c` and its script, the next argument becomes $0, here the mount point, and the
    // rest $@, the test's command; this order must stay. For 8 megabytes the script mounts with
    // size=8m and exits with 77 if that fails. Through `exec` the test takes the shell's place, so
    // its exit code comes back unchanged. The mount is seen only inside the namespace and goes
    // with it.
    const QStringList onSmallDisk{
        u"sh"_s, u"-c"_s,
        uR"(mount -t tmpfs -o size=%1m none "$0" || exit %2; exec "$@")"_s.arg(megabytes).arg(
            cannotMount),
        mountPoint};
    const QStringList command =
        ownMounts + onSmallDisk +
        QStringList{QCoreApplication::applicationFilePath(), u"--gtest_also_run_disabled_tests"_s,
                    u"--gtest_filter="_s + name};
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(variable), value);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(command.first(), command.mid(1));
    ASSERT_TRUE(child.waitForFinished(static_cast<int>(3 * patience.count())));
    // Looked at before the output, since a failed mount means that the test never ran and would
    // otherwise count as a failure.
    if (child.exitCode() == cannotMount) {
        GTEST_SKIP() << "This system lets no process mount a small disk";
    }
    const QByteArray output = child.readAll();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

} // namespace orvel::test
