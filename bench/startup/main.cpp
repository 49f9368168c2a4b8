// From the start of a process to its first painted, usable Choose tab: one empty project against a
// bare Qt window, and a whole-Bible project with a whole installed library against that small one.
// Of memory, the most that a start held until the work that follows its first picture has settled.
// Then what an idle window on each tab costs, against what a bare window costs to answer one input
// with one frame.
//
// It runs on two processors, as on the modest laptops that the application is made for, unless it
// is given "--all-cores". Of the processors that it may use it takes the first two, so
// `taskset -c 6,7` chooses them.

#include "bench/harness/benchmark.h"
#include "bench/startup/child_roles.h"
#include "providers/settings/settings_store.h"
#include "utils/literals.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>

#include <cstring>
#include <ctime>
#include <thread>

namespace orvel::bench {
namespace {

constexpr int rounds = 15;
constexpr int timeoutMs = 300'000;
/// What a start holds shortly after its first picture, beside the peak of the whole start.
constexpr auto afterPaint = 500ms;
/// Longer than any animation or fading scroll bar.
constexpr auto beforeIdle = 3s;
constexpr auto idleTime = 3s;
constexpr auto quietSpan = 1s;
constexpr auto firstLoadsTimeout = 120s;
/// The clock of the system's tick-based counts, which cannot tell an idle window from a busy one.
constexpr auto tick = 10ms;

/// This program in another role, on the profile inside `home`. It is ended with this object.
class Child {
public:
    Child(const char* role, const QTemporaryDir& home) {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_DATA_HOME"_s, home.path());
        _process.setProcessEnvironment(environment);
        _process.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(role)});
    }

    ~Child() {
        _process.terminate();
        _process.waitForFinished(timeoutMs);
    }

    /// Also waits for the answer to a request.
    void waitForPaint() {
        while (!_process.canReadLine()) {
            expect(_process.waitForReadyRead(timeoutMs));
        }
        _process.readLine();
    }

    void waitForSuccess() {
        expect(_process.waitForFinished(timeoutMs) &&
               _process.exitStatus() == QProcess::NormalExit && _process.exitCode() == 0);
    }

    /// A tab of the application; any line makes the bare window paint again.
    void request(int index) {
        _process.write(QByteArray::number(index) + '\n');
        expect(_process.waitForBytesWritten(timeoutMs));
    }

    [[nodiscard]] double peakMebibytes() {
        QFile file(u"/proc/%1/status"_s.arg(_process.processId()));
        expect(file.open(QFile::ReadOnly));
        const QByteArrayList words = file.readAll().simplified().split(' ');
        const qsizetype label = words.indexOf("VmHWM:");
        expect(label >= 0);
        return words[label + 1].toDouble() / 1024;
    }

    /// Of all its threads, by the scheduler's own count in nanoseconds. The counts of getrusage()
    /// and /proc/PID/stat come in ticks, and would read most idle spans as nothing.
    [[nodiscard]] Milliseconds cpuTime() {
        clockid_t clock{};
        timespec time{};
        timespec resolution{};
        expect(!_process.waitForFinished(0) &&
               clock_getcpuclockid(static_cast<pid_t>(_process.processId()), &clock) == 0 &&
               clock_getres(clock, &resolution) == 0 && clock_gettime(clock, &time) == 0);
        const auto step =
            std::chrono::seconds(resolution.tv_sec) + std::chrono::nanoseconds(resolution.tv_nsec);
        if (step >= tick) {
            qFatal("The processor clock of the child counts in ticks");
        }
        return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
    }

private:
    void expect(bool condition) {
        if (!condition) {
            _process.kill();
            qFatal("The child process failed: %s", _process.readAllStandardError().constData());
        }
    }

    QProcess _process;
};

/// Until the child has spent less than one frame of a bare window in a whole span, or the wait for
/// the first loads has run out. True when it was busy at first.
bool waitUntilQuiet(Child& child, Milliseconds frame) {
    const auto deadline = std::chrono::steady_clock::now() + firstLoadsTimeout;
    Milliseconds spent = frame;
    int spans = 0;
    while (spent >= frame && std::chrono::steady_clock::now() < deadline) {
        const Milliseconds before = child.cpuTime();
        std::this_thread::sleep_for(quietSpan);
        spent = child.cpuTime() - before;
        ++spans;
    }
    return spans > 1;
}

/// The workers that loaded something end a while after their last work.
void waitForIdleWorkersToEnd() {
    std::this_thread::sleep_for(std::chrono::milliseconds(QThreadPool().expiryTimeout()));
}

/// One way of starting, and what its starts have cost so far.
struct Side {
    const char* role;
    QTemporaryDir home{};
    std::vector<double> milliseconds{};
    std::vector<double> mebibytesAfterPaint{};
    std::vector<double> peakMebibytes{};

    /// The installed content loads after the first picture: the peak is read once that is over.
    void start(Milliseconds frame) {
        std::optional<Child> child;
        milliseconds.push_back(timeOf([&] { child.emplace(role, home).waitForPaint(); }).count());
        std::this_thread::sleep_for(afterPaint);
        mebibytesAfterPaint.push_back(child->peakMebibytes());
        waitUntilQuiet(*child, frame);
        peakMebibytes.push_back(child->peakMebibytes());
    }
};

/// What it costs a bare window to read one line, paint itself once and answer.
Milliseconds cpuOfOneFrame(const Side& bare) {
    Child child(bare.role, bare.home);
    child.waitForPaint();
    std::this_thread::sleep_for(beforeIdle);
    return median(rounds, [&child] {
        const Milliseconds before = child.cpuTime();
        child.request(0);
        child.waitForPaint();
        return child.cpuTime() - before;
    });
}

/// The installed content loads after the first picture, and the workers that loaded it end a while
/// after their last work: a window is idle once both are over. A window that never falls quiet is
/// measured all the same, once the wait has run out.
void waitForTheFirstLoads(Child& child, Milliseconds frame) {
    waitUntilQuiet(child, frame);
    waitForIdleWorkersToEnd();
}

/// An idle window must cost less than one frame of a bare one: nothing animates or polls.
void reportIdleTabs(const Side& side, Milliseconds frame, Report& report) {
    const std::pair<QString, int> tabs[] = {{u"choose"_s, tabIndex::choose},
                                            {u"understand"_s, tabIndex::understand},
                                            {u"translate"_s, tabIndex::translate},
                                            {u"refine"_s, tabIndex::refine},
                                            {u"share"_s, tabIndex::share}};
    Child child(side.role, side.home);
    child.waitForPaint();
    waitForTheFirstLoads(child, frame);
    for (const auto& [name, index] : tabs) {
        child.request(index);
        std::this_thread::sleep_for(beforeIdle);
        // A tab loads the installed content that it shows when it is first shown, and is idle
        // once that is over.
        if (waitUntilQuiet(child, frame)) {
            waitForIdleWorkersToEnd();
        }
        const Milliseconds before = child.cpuTime();
        std::this_thread::sleep_for(idleTime);
        report({.name = u"startup/idle-"_s + name,
                .measured = (child.cpuTime() - before).count(),
                .baseline = frame.count()});
    }
}

void compareStarts(Report& report) {
    Side bare{role::bareWindow};
    Side small{role::application};
    Side whole{role::application};
    Child(role::makeSmallProfile, small.home).waitForSuccess();
    Child(role::makeWholeBibleProfile, whole.home).waitForSuccess();
    const Milliseconds frame = cpuOfOneFrame(bare);

    // In turns, so that a change in the machine's load touches all sides alike.
    for (int round = 0; round < rounds; ++round) {
        for (Side* side : {&bare, &small, &whole}) {
            side->start(frame);
        }
    }
    report({.name = u"startup/small"_s,
            .measured = median(small.milliseconds),
            .baseline = median(bare.milliseconds),
            .limit = 1.5});
    report({.name = u"startup/whole-bible"_s,
            .measured = median(whole.milliseconds),
            .baseline = median(small.milliseconds),
            .limit = 1.5});
    report({.name = u"startup/whole-bible-memory-after-paint"_s,
            .measured = median(whole.mebibytesAfterPaint),
            .baseline = median(small.mebibytesAfterPaint),
            .limit = std::nullopt,
            .unit = u"MiB"_s});
    report({.name = u"startup/whole-bible-memory"_s,
            .measured = median(whole.peakMebibytes),
            .baseline = median(small.peakMebibytes),
            .limit = 1.5,
            .unit = u"MiB"_s});
    reportIdleTabs(whole, frame, report);
}

} // namespace
} // namespace orvel::bench

int main(int argc, char** argv) {
    const bool allCores = argc > 1 && std::strcmp(argv[1], "--all-cores") == 0;
    if (argc > 1 && !allCores) {
        return orvel::bench::playRole(argc, argv);
    }
    return orvel::bench::runBenchmark(argc, argv, {.onALaptop = "startup"},
                                      orvel::bench::compareStarts);
}
