#include "bench/harness/benchmark.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace orvel::bench {

bool report(const Comparison& comparison) {
    const auto& [name, measured, baseline, limit, unit] = comparison;
    const double ratio = measured / baseline;
    std::printf("%s  %.2f %s  %.2f %s  %.2f  ", qPrintable(name), measured, qPrintable(unit),
                baseline, qPrintable(unit), ratio);
    if (!limit) {
        std::printf("-\n");
        std::fflush(stdout);
        return true;
    }
    const bool met = ratio <= *limit;
    std::printf("%.2f  %s\n", *limit, met ? "ok" : "MISS");
    std::fflush(stdout);
    return met;
}

Milliseconds processorTime() {
    return Milliseconds(1000.0 * double(std::clock()) / CLOCKS_PER_SEC);
}

Milliseconds timeOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::steady_clock::now() - start;
}

double median(std::vector<double> values) {
    std::ranges::sort(values);
    return values[values.size() / 2];
}

Milliseconds median(int rounds, const std::function<Milliseconds()>& measure) {
    std::vector<double> times(rounds);
    std::ranges::generate(times, [&measure] { return measure().count(); });
    return Milliseconds(median(std::move(times)));
}

void keepToProcessors(int count, const char* name) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0) {
        qFatal("The processors of this process are not known");
    }
    cpu_set_t kept;
    CPU_ZERO(&kept);
    QStringList names;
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

void keepToALaptop(int argc, char** argv, const char* name) {
    if (argc < 2 || std::strcmp(argv[1], "--all-cores") != 0) {
        keepToProcessors(processorsOfALaptop, name);
    }
}

void resetPeakResident() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) {
        clear.write("5");
    }
}

qint64 peakResidentKib() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').first().toLongLong();
        }
    }
    return -1;
}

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
        if (!read || peak <= 0) {
            return std::nullopt;
        }
        least = std::min(least.value_or(peak), peak);
    }
    return least;
}

int runInApplication(int argc, char** argv, int (*run)(const QCoreApplication&)) {
    const QCoreApplication application(argc, argv);
    try {
        return run(application);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}

} // namespace orvel::bench
