#pragma once

#include <QString>

#include <QStringList>

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

class QWidget;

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

/// The comparisons that a benchmark reports, each printed as it comes:
/// `NAME  measured  baseline  ratio  limit  ok|MISS`, or `-` for a figure without a limit.
class Report {
public:
    /// Prints `comparison`; one that misses its limit fails the run.
    void operator()(const Comparison& comparison);
    /// Prints the time `measured` against the time `baseline`.
    void operator()(const QString& name, Milliseconds measured, Milliseconds baseline,
                    std::optional<double> limit = 1);
    /// Fails the run for a comparison that could not be made, printing `NAME  WHY  MISS`.
    void missed(const QString& name, const QString& why);

    [[nodiscard]] bool met() const { return _met; }

private:
    bool _met = true;
};

/// A frame of the window at 60 Hz, rounded up to a whole millisecond: the baseline of a pause of
/// the window's thread that users would see as a stutter.
inline constexpr double frameBudgetMs = 17;

/// `pause` of the window's thread against a frame, which it may fill `limit` times.
[[nodiscard]] Comparison againstAFrame(const QString& name, Milliseconds pause,
                                       std::optional<double> limit = 1);

/// What `cost` takes for `larger` against what it takes for `smaller`, measured in that order.
[[nodiscard]] Comparison growth(const QString& name, const std::function<Milliseconds(int)>& cost,
                                int larger, int smaller, std::optional<double> limit);

/// The median of what `cost` takes for `larger` against that for `smaller`, the two taking turns
/// for `rounds` rounds, the smaller first, so that other load weighs on neither alone.
[[nodiscard]] Comparison medianGrowth(const QString& name, int rounds,
                                      const std::function<Milliseconds(int)>& cost, int larger,
                                      int smaller, std::optional<double> limit);

/// The processor time that this process has taken so far, on all its threads.
[[nodiscard]] Milliseconds processorTime();

/// How long one call takes.
[[nodiscard]] Milliseconds timeOf(const std::function<void()>& work);

/// The longest pause of the window's thread while `steps` run and, for `settleMs` after, what
/// they started goes on.
[[nodiscard]] Milliseconds longestPause(int settleMs, const std::function<void()>& steps);

[[nodiscard]] double median(std::vector<double> values);

/// The median of what `measure` gives in so many rounds.
[[nodiscard]] Milliseconds median(int rounds, const std::function<Milliseconds()>& measure);

namespace detail {

template <typename Measure>
auto measureRound(Measure& measure, int round) {
    if constexpr (std::is_invocable_v<Measure&, int>) {
        return measure(round);
    } else {
        return measure();
    }
}

} // namespace detail

/// The least time of each of `measures`, which take turns for `rounds` rounds, in the order given:
/// each counts at its best, so that other load weighs on none alone. A measure may take the number
/// of the round.
template <typename... Measures>
[[nodiscard]] std::array<Milliseconds, sizeof...(Measures)> leastInTurns(int rounds,
                                                                         Measures... measures) {
    std::array<Milliseconds, sizeof...(Measures)> least;
    least.fill(Milliseconds::max());
    for (int round = 0; round < rounds; ++round) {
        std::size_t index = 0;
        ((least[index] =
              std::min(least[index], Milliseconds(detail::measureRound(measures, round))),
          ++index),
         ...);
    }
    return least;
}

/// The median of what each of `measures` gives, which take turns for `rounds` rounds, in the order
/// given, so that other load weighs on none alone.
template <typename... Measures>
[[nodiscard]] std::array<double, sizeof...(Measures)> mediansInTurns(int rounds,
                                                                     Measures... measures) {
    std::array<std::vector<double>, sizeof...(Measures)> values;
    for (int round = 0; round < rounds; ++round) {
        std::size_t index = 0;
        (values[index++].push_back(detail::measureRound(measures, round)), ...);
    }
    std::array<double, sizeof...(Measures)> medians{};
    std::ranges::transform(values, medians.begin(),
                           [](std::vector<double>& each) { return median(std::move(each)); });
    return medians;
}

/// Starts this process's peak resident memory afresh from what it holds now, so that what was
/// made before is no part of the peak.
void resetPeakResident();
/// The most resident memory since the start or `resetPeakResident`, in KiB; -1 when unknown.
[[nodiscard]] qint64 peakResidentKib();

/// Prints `peakResidentKib`, for `leastPeakOfChild` in the process that it runs. Throws when the
/// peak is not known.
void printPeakResident();

/// The least that `program` printed, run with `arguments` in a process of its own `runs` times:
/// each run prints its peak resident memory. None when a run fails or prints something else.
[[nodiscard]] std::optional<qint64> leastPeakOfChild(const QString& program,
                                                     const QStringList& arguments, int runs = 3);

/// The bytes that `reportPeaksOfChildren` started this run to measure the peak of ("--peak" and
/// the bytes); none for a run of its own.
[[nodiscard]] std::optional<qint64> peakRunBytes();

/// Reports under `name` the peak resident memory of this program run with "--peak" on 2 GB of
/// takes against that on 200 MB, in KiB: work that streams the takes holds little more for ten
/// times as much. Each is the least of `leastPeakOfChild`: threads that a run happens to start only
/// ever add to its peak. A run that fails misses.
void reportPeaksOfChildren(Report& report, const QString& name);

/// As many processors as the modest laptops that the application is made for have.
inline constexpr int processorsOfALaptop = 2;

/// How a benchmark runs.
struct Setup {
    /// Holds the run, and the children and threads that it starts, to the first
    /// `processorsOfALaptop` processors that it may use, as on the modest laptops that the
    /// application is made for, and says which under this name; unless its first argument is
    /// "--all-cores". Without a name, the run has every processor that the process may use.
    const char* onALaptop = nullptr;
    /// A `QApplication`, for a benchmark that shows windows, in place of a `QCoreApplication`.
    bool widgets = false;
};

/// The whole of a benchmark's `main`: runs `run` in an application of its own, of the kind that
/// `setup` asks for. The run fails when a comparison misses its limit, or when an exception escapes
/// `run`, whose message says why.
[[nodiscard]] int runBenchmark(int argc, char** argv, const Setup& setup,
                               const std::function<void(Report&)>& run);

/// Shows `window` and waits until it is on the screen: one that is not paints nothing, and would
/// pass any limit. Throws when it does not come.
void showOnScreen(QWidget& window);

} // namespace orvel::bench
