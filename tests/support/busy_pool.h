#pragma once

#include "support/waiting.h"
#include "utils/async.h"
#include "utils/task.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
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

/// Fills the long-work workers of `offThreadInBackground` as `BusyPool` fills the shared pool. They
/// take work in the order given, so once each holds a job of this, the long work given before has
/// ended.
class BusyLongWork {
public:
    BusyLongWork() {
        for (int job = 0; job < jobs; ++job) {
            // The gates outlive this for the workers that are still leaving them.
            launch(offThreadInBackground([gates = _gates] {
                gates->running.release();
                gates->open.acquire();
            }));
        }
        _isFilled = _gates->running.tryAcquire(workers, int(patience.count()));
    }
    ~BusyLongWork() { _gates->open.release(jobs); }
    BusyLongWork(const BusyLongWork&) = delete;
    BusyLongWork& operator=(const BusyLongWork&) = delete;

    /// False when the workers did not all take a job of this within the patience.
    [[nodiscard]] bool isFilled() const { return _isFilled; }

private:
    struct Gates {
        QSemaphore running;
        QSemaphore open;
    };

    /// As many as the application gives long work: one fewer than the processors.
    static inline const int workers = std::max(1, QThread::idealThreadCount() - 1);
    /// More than the workers, so that the ones left over hold up what comes after, too.
    static inline const int jobs = workers + 4;
    std::shared_ptr<Gates> _gates = std::make_shared<Gates>();
    bool _isFilled = false;
};

/// Waits until the long work given so far has ended, or false after the patience.
[[nodiscard]] inline bool finishLongWork() {
    const BusyLongWork filled;
    return filled.isFilled();
}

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
