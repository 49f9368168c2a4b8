// From the start of a process to its first painted, usable Choose tab: one empty project against a
// bare Qt window, and a whole-Bible profile against that small one. Then what an idle window costs.

#include "bench/harness/benchmark.h"
#include "bench/startup/child_roles.h"
#include "providers/settings/settings_store.h"
#include "utils/literals.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <ctime>
#include <thread>

namespace orvel::bench {
namespace {

constexpr int rounds = 15;
constexpr int timeoutMs = 300'000;
/// Lets the work that follows the first picture count towards the peak of memory.
constexpr auto afterPaint = 500ms;
/// Longer than any animation or fading scroll bar.
constexpr auto beforeIdle = 3s;
constexpr auto idleTime = 3s;
/// One tick of the clock by which the system reports the use of its processors.
constexpr auto measurableCpu = 10ms;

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

    void waitForPaint() { expect(_process.waitForReadyRead(timeoutMs)); }

    void waitForSuccess() {
        expect(_process.waitForFinished(timeoutMs) &&
               _process.exitStatus() == QProcess::NormalExit && _process.exitCode() == 0);
    }

    void goToTab(int index) {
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

    /// Of all its threads.
    [[nodiscard]] Milliseconds cpuTime() {
        clockid_t clock{};
        timespec time{};
        expect(!_process.waitForFinished(0) &&
               clock_getcpuclockid(static_cast<pid_t>(_process.processId()), &clock) == 0 &&
               clock_gettime(clock, &time) == 0);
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

/// One way of starting, and what its starts have cost so far.
struct Side {
    const char* role;
    QTemporaryDir home{};
    std::vector<double> milliseconds{};
    std::vector<double> mebibytes{};

    void start() {
        std::optional<Child> child;
        milliseconds.push_back(timeOf([&] { child.emplace(role, home).waitForPaint(); }).count());
        std::this_thread::sleep_for(afterPaint);
        mebibytes.push_back(child->peakMebibytes());
    }
};

bool reportIdleTabs(const Side& side) {
    const std::pair<QString, int> tabs[] = {{u"choose"_s, tabIndex::choose},
                                            {u"translate"_s, tabIndex::translate},
                                            {u"refine"_s, tabIndex::refine}};
    Child child(side.role, side.home);
    child.waitForPaint();
    bool met = true;
    for (const auto& [name, index] : tabs) {
        child.goToTab(index);
        std::this_thread::sleep_for(beforeIdle);
        const Milliseconds before = child.cpuTime();
        std::this_thread::sleep_for(idleTime);
        met &= report({.name = u"startup/idle-"_s + name,
                       .measured = (child.cpuTime() - before).count(),
                       .baseline = Milliseconds(measurableCpu).count()});
    }
    return met;
}

bool compareStarts() {
    Side bare{role::bareWindow};
    Side small{role::application};
    Side whole{role::application};
    Child(role::makeSmallProfile, small.home).waitForSuccess();
    Child(role::makeWholeBibleProfile, whole.home).waitForSuccess();

    // In turns, so that a change in the machine's load touches all sides alike.
    for (int round = 0; round < rounds; ++round) {
        for (Side* side : {&bare, &small, &whole}) {
            side->start();
        }
    }
    bool met = report({.name = u"startup/small"_s,
                       .measured = median(small.milliseconds),
                       .baseline = median(bare.milliseconds),
                       .limit = 2});
    met &= report({.name = u"startup/whole-bible"_s,
                   .measured = median(whole.milliseconds),
                   .baseline = median(small.milliseconds),
                   .limit = 2});
    met &= report({.name = u"startup/whole-bible-memory"_s,
                   .measured = median(whole.mebibytes),
                   .baseline = median(small.mebibytes),
                   .limit = 2,
                   .unit = u"MiB"_s});
    return reportIdleTabs(whole) && met;
}

} // namespace
} // namespace orvel::bench

int main(int argc, char** argv) {
    if (argc > 1) {
        return orvel::bench::playRole(argc, argv);
    }
    const QCoreApplication application(argc, argv);
    return orvel::bench::compareStarts() ? 0 : 1;
}
