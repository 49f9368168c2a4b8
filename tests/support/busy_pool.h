#pragma once

#include "support/waiting.h"
#include "utils/async.h"
#include "utils/task.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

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

/// Fills the long-work workers of `offThreadInBackground` as `BusyPool` fills the shared pool.
class BusyLongWork {
public:
    BusyLongWork() {
        for (int job = 0; job < jobs; ++job) {
            // The gate outlives this for the workers that are still leaving it.
            launch(offThreadInBackground([gate = _gate] { gate->acquire(); }));
        }
    }
    ~BusyLongWork() { _gate->release(jobs); }
    BusyLongWork(const BusyLongWork&) = delete;
    BusyLongWork& operator=(const BusyLongWork&) = delete;

private:
    /// More than there are workers, as there are never more than the processors.
    static inline const int jobs = QThread::idealThreadCount() + 4;
    std::shared_ptr<QSemaphore> _gate = std::make_shared<QSemaphore>();
};

/// The outcome of the task that `start` makes while the shared pool is busy, which stays busy
/// until `reached` holds: the work before that point must not wait for the pool, as painting
/// does, while what comes after may use it. Throws when the point is never reached.
template <typename T>
T awaitBesideBusyPool(const std::function<QCoro::Task<T>()>& start,
                      const std::function<bool()>& reached) {
    std::optional<BusyPool> busy(std::in_place);
    QCoro::Task<T> task = start();
    const bool wasReached = waitUntil(reached);
    busy.reset();
    if (!wasReached) {
        throw std::runtime_error("The work waited for the shared pool");
    }
    return await(std::move(task));
}

} // namespace orvel::test
