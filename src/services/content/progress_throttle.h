#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <functional>

namespace orvel {

/// Passes progress on at most ten times a second, and the last report always: a report held back
/// goes out once its tenth of a second is over, so that a transfer that stalls shows all that came.
class ProgressThrottle {
public:
    explicit ProgressThrottle(std::function<void(qint64, qint64)> report);

    void operator()(qint64 done, qint64 total);
    /// Passes on what was held back last.
    void finish();

private:
    static constexpr std::chrono::milliseconds interval{100};

    std::function<void(qint64, qint64)> _report;
    QElapsedTimer _sinceReport;
    std::optional<std::pair<qint64, qint64>> _held;
    QTimer _flush;
};

} // namespace orvel
