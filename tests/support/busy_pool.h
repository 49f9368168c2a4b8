#pragma once

#include <QSemaphore>
#include <QThreadPool>

namespace orvel::test {

/// Fills the shared worker pool, as hashing, archives and scans do, with jobs that hold on until
/// this goes: whatever is queued on the pool meanwhile waits behind them.
class BusyPool {
public:
    BusyPool() : _pool(*QThreadPool::globalInstance()), _jobs(_pool.maxThreadCount() + 4) {
        for (int job = 0; job < _jobs; ++job) {
            _pool.start([this] { _gate.acquire(); });
        }
    }
    ~BusyPool() {
        _gate.release(_jobs);
        _pool.waitForDone();
    }
    BusyPool(const BusyPool&) = delete;
    BusyPool& operator=(const BusyPool&) = delete;

private:
    QThreadPool& _pool;
    const int _jobs;
    QSemaphore _gate;
};

} // namespace orvel::test
