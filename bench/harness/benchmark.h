#pragma once

#include <QString>

#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class QCoreApplication;

namespace orvel::bench {

using Milliseconds = std::chrono::duration<double, std::milli>;

/// A measurement and the baseline that it is judged against, both taken in the same run.
struct Comparison {
    QString name;
    double measured = 0;
    double baseline = 0;
    /// None: the figure is shown beside those that are judged, and judged by nothing.
    std::optional<double> limit = 1;
    QString unit = QStringLiteral("ms");
};

/// Prints `NAME  measured  baseline  ratio  limit  ok|MISS`, or `-` for a figure without a limit.
/// True if the limit is met.
[[nodiscard]] bool report(const Comparison& comparison);

/// The processor time that this process has taken so far, on all its threads.
[[nodiscard]] Milliseconds processorTime();

/// How long one call takes.
[[nodiscard]] Milliseconds timeOf(const std::function<void()>& work);

[[nodiscard]] double median(std::vector<double> values);

/// The median of what `measure` gives in so many rounds.
[[nodiscard]] Milliseconds median(int rounds, const std::function<Milliseconds()>& measure);

/// Starts this process's peak resident memory afresh from what it holds now, so that what was
/// made before is no part of the peak.
void resetPeakResident();
/// The most resident memory since the start or `resetPeakResident`, in KiB; -1 when unknown.
[[nodiscard]] qint64 peakResidentKib();

/// The least that `program` printed, run with `arguments` in a process of its own `runs` times:
/// each run prints its peak resident memory. None when a run fails or prints something else.
[[nodiscard]] std::optional<qint64> leastPeakOfChild(const QString& program,
                                                     const QStringList& arguments, int runs = 3);

/// As many processors as the modest laptops that the application is made for have.
inline constexpr int processorsOfALaptop = 2;

/// Holds this process, and the children and threads that it starts later, to the first `count`
/// processors that it may use, as on the modest laptops that the application is made for. Says
/// which, under `name`; ends the process when there are fewer.
void keepToProcessors(int count, const char* name);

/// The same, to `processorsOfALaptop`, unless the benchmark's first argument is "--all-cores".
void keepToALaptop(int argc, char** argv, const char* name);

/// Runs `run` in an application of its own, for `main`: an exception that escapes it fails the run
/// and says why.
[[nodiscard]] int runInApplication(int argc, char** argv, int (*run)(const QCoreApplication&));

} // namespace orvel::bench
