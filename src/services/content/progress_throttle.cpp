/*
 * Reports at once when the interval has passed or the total is reached; otherwise it holds just
 * the newest values, which the timer or `finish` delivers.
 */
#include "services/content/progress_throttle.h"

namespace orvel {

ProgressThrottle::ProgressThrottle(std::function<void(qint64, qint64)> report)
    : _report(std::move(report)) {
    _flush.setSingleShot(true);
    QObject::connect(&_flush, &QTimer::timeout, [this] { finish(); });
}

void ProgressThrottle::operator()(qint64 done, qint64 total) {
    if (!_report) {
        return;
    }
    if (_sinceReport.isValid() && _sinceReport.elapsed() < interval.count() &&
        (total < 0 || done < total)) {
        _held.emplace(done, total);
        // A running timer is left alone, since restarting it would postpone the flush. Held 30 ms
        // after a report, it fires in about 70.
        if (!_flush.isActive()) {
            _flush.start(std::chrono::milliseconds(interval.count() - _sinceReport.elapsed()));
        }
        return;
    }
    _held.reset();
    _flush.stop();
    _sinceReport.start();
    _report(done, total);
}

void ProgressThrottle::finish() {
    _flush.stop();
    if (const auto held = std::exchange(_held, std::nullopt); held && _report) {
        _sinceReport.start();
        _report(held->first, held->second);
    }
}

} // namespace orvel
