/*
 * Runs a benchmark and turns its costs into an exit code. runBenchmark settles the processors,
 * makes the Qt application and hands a Report to the benchmark's own function. The timing helpers
 * reduce repeated runs to medians, and a Comparison carries two costs to the Report, which prints
 * them and remembers a miss. Peak memory is compared between processes instead: the executable
 * starts itself again with a size, and reads the single number that the child prints.
 */
#include "bench/harness/benchmark.h"
#include "support/window_beat.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <memory>
#include <stdexcept>

namespace orvel::bench {
namespace {

/// Asks a run of a benchmark to measure only its peak memory, for `reportPeaksOfChildren`.
constexpr QLatin1String peakArgument("--peak");

/// Holds this process, and the children and threads that it starts later, to the first
/// `processorsOfALaptop` processors that it may use. Says which, under `name`; ends the process
/// when there are fewer.
void keepToALaptop(const char* name) {
    constexpr int count = processorsOfALaptop;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0) {
        qFatal("The processors of this process are not known");
    }
    cpu_set_t kept;
    CPU_ZERO(&kept);
    QStringList names;
    // The numbers need not start at 0 or be consecutive: with a count of two, a process allowed 2,
    // 5 and 7 keeps 2 and 5.
    for (int processor = 0; processor < CPU_SETSIZE && names.size() < count; ++processor) {
        if (CPU_ISSET(processor, &allowed)) {
            CPU_SET(processor, &kept);
            names.append(QString::number(processor));
        }
    }
    if (names.size() < count || sched_setaffinity(0, sizeof(kept), &kept) != 0) {
        qFatal("This benchmark needs %d processors", count);
    }
    std::printf("%s: on processors %s\n", name, qPrintable(names.join(QStringLiteral(" and "))));
}

} // namespace

void Report::operator()(const Comparison& comparison) {
    const auto& [name, measured, baseline, limit, unit] = comparison;
    // A baseline of 0 gives infinity, or NaN when both costs are 0; neither passes a finite limit.
    const double ratio = measured / baseline;
    std::printf("%s  %.2f %s  %.2f %s  %.2f  ", qPrintable(name), measured, qPrintable(unit),
                baseline, qPrintable(unit), ratio);
    if (!limit) {
        std::printf("-\n");
    } else {
        // The unrounded ratio decides, so 3.001 against a limit of 3 prints as 3.00 beside 3.00
        // and still misses.
        const bool met = ratio <= *limit;
        std::printf("%.2f  %s\n", *limit, met ? "ok" : "MISS");
        // A miss sticks: later comparisons that meet their limits cannot undo it.
        _met = _met && met;
    }
    // Flushed at once, so that lines already reported survive if a later step ends the process
    // through qFatal.
    std::fflush(stdout);
}

void Report::operator()(const QString& name, Milliseconds measured, Milliseconds baseline,
                        std::optional<double> limit) {
    (*this)(
        {.name = name, .measured = measured.count(), .baseline = baseline.count(), .limit = limit});
}

void Report::missed(const QString& name, const QString& why) {
    std::printf("%s  %s  MISS\n", qPrintable(name), qPrintable(why));
    std::fflush(stdout);
    _met = false;
}

// With one frame's budget as the baseline, the limit counts frames: 5 allows a pause of five
// budgets.
Comparison againstAFrame(const QString& name, Milliseconds pause, std::optional<double> limit) {
    return {.name = name, .measured = pause.count(), .baseline = frameBudgetMs, .limit = limit};
}

Comparison growth(const QString& name, const std::function<Milliseconds(int)>& cost, int larger,
                  int smaller, std::optional<double> limit) {
    const Milliseconds measured = cost(larger);
    return {.name = name,
            .measured = measured.count(),
            .baseline = cost(smaller).count(),
            .limit = limit};
}

Comparison medianGrowth(const QString& name, int rounds,
                        const std::function<Milliseconds(int)>& cost, int larger, int smaller,
                        std::optional<double> limit) {
    // The smaller size goes first here, and the pair comes back in the same order.
    const auto [few, many] = mediansInTurns(
        rounds, [&] { return cost(smaller).count(); }, [&] { return cost(larger).count(); });
    return {.name = name, .measured = many, .baseline = few, .limit = limit};
}

// Counts the processor time of all threads of the process and leaves out waiting: two threads busy
// for 10 ms add about 20. Only the difference between two readings is a cost.
Milliseconds processorTime() {
    return Milliseconds(1000.0 * double(std::clock()) / CLOCKS_PER_SEC);
}

Milliseconds timeOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::steady_clock::now() - start;
}

Milliseconds longestPause(int settleMs, const std::function<void()>& steps) {
    test::WindowBeat beat;
    steps();
    // The beat is still running during this wait, so a pause that the steps leave behind for the
    // event loop counts too.
    QTest::qWait(settleMs);
    beat.stop();
    return Milliseconds(static_cast<double>(beat.longestPause()));
}

// Needs at least one value. An even count gives the upper of the middle two: 1, 2, 3, 4 gives 3.
double median(std::vector<double> values) {
    std::ranges::sort(values);
    return values[values.size() / 2];
}

// Only what `measure` returns counts, so it can prepare and clean up around its own timeOf.
// `rounds` must be at least 1.
Milliseconds median(int rounds, const std::function<Milliseconds()>& measure) {
    std::vector<double> times(rounds);
    std::ranges::generate(times, [&measure] { return measure().count(); });
    return Milliseconds(median(std::move(times)));
}

void resetPeakResident() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) {
        // Writing 5 makes Linux lower the recorded peak to what is resident now, so that memory
        // used while preparing does not hide the peak of the work.
        clear.write("5");
    }
}

qint64 peakResidentKib() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    // Read whole, because files in /proc report a size of 0 and a loop until atEnd() would stop at
    // once.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            // From "VmHWM:   123456 kB", dropping the label and trimming leaves "123456 kB", whose
            // first word is the number.
            return line.mid(6).trimmed().split(' ').first().toLongLong();
        }
    }
    return -1;
}

void printPeakResident() {
    const qint64 peak = peakResidentKib();
    if (peak <= 0) {
        throw std::runtime_error("The peak resident memory of this process is not known");
    }
    std::printf("%lld\n", peak);
}

// Takes the least peak, since chance can add to a run's memory. One failed run discards the
// others.
std::optional<qint64> leastPeakOfChild(const QString& program, const QStringList& arguments,
                                       int runs) {
    std::optional<qint64> least;
    for (int run = 0; run < runs; ++run) {
        QProcess child;
        child.start(program, arguments);
        bool read = false;
        const qint64 peak = child.waitForFinished(-1) &&
                                    child.exitStatus() == QProcess::NormalExit &&
                                    child.exitCode() == 0
                                ? child.readAllStandardOutput().trimmed().toLongLong(&read)
                                : 0;
        // The child's whole output must be one number. A benchmark that sets `onALaptop` prints
        // its processors first, which would not parse here.
        if (!read || peak <= 0) {
            return std::nullopt;
        }
        least = std::min(least.value_or(peak), peak);
    }
    return least;
}

// The number is in whatever unit the benchmark sizes its work by; the glossary import passes
// terms.
std::optional<qint64> peakRunBytes() {
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 3 && arguments[1] == peakArgument) {
        return arguments[2].toLongLong();
    }
    return std::nullopt;
}

void reportPeaksOfChildren(Report& report, const QString& name) {
    constexpr qint64 smallerBytes = 200LL * 1000 * 1000;
    constexpr qint64 largerBytes = 2000LL * 1000 * 1000;
    // Ten times the input may raise the peak by a tenth at most: from 100,000 KiB to 110,000.
    constexpr double limit = 1.1;
    const QString self = QCoreApplication::applicationFilePath();
    const auto peakOf = [&self](qint64 bytes) {
        return leastPeakOfChild(self, {QString(peakArgument), QString::number(bytes)});
    };
    const auto small = peakOf(smallerBytes);
    const auto large = small ? peakOf(largerBytes) : std::nullopt;
    if (!small || !large) {
        report.missed(name, QStringLiteral("a run failed"));
        return;
    }
    report({.name = name,
            .measured = double(*large),
            .baseline = double(*small),
            .limit = limit,
            .unit = QStringLiteral("KiB")});
}

int runBenchmark(int argc, char** argv, const Setup& setup,
                 const std::function<void(Report&)>& run) {
    // The option counts only as the first argument.
    if (setup.onALaptop != nullptr && (argc < 2 || std::strcmp(argv[1], "--all-cores") != 0)) {
        keepToALaptop(setup.onALaptop);
    }
    // Made after the processors are chosen, so that the threads that it starts keep to them too.
    const std::unique_ptr<QCoreApplication> application =
        setup.widgets ? std::make_unique<QApplication>(argc, argv)
                      : std::make_unique<QCoreApplication>(argc, argv);
    try {
        Report report;
        run(report);
        return report.met() ? 0 : 1;
    } catch (const std::exception& error) {
        // Goes to stderr, apart from the results on stdout.
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}

void showOnScreen(QWidget& window) {
    window.show();
    // show() only asks for the window; waiting until it is exposed keeps its appearance out of
    // what is measured next.
    if (!QTest::qWaitForWindowExposed(&window)) {
        throw std::runtime_error("The window did not appear.");
    }
}

} // namespace orvel::bench
