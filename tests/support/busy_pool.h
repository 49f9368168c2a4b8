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

/// Fills a lane of workers as `BusyPool` fills the shared pool. They take work in the order given,
/// so once each holds a job of this, the work given to that lane before has ended.
class BusyWorkers {
public:
    /// Runs a job on the lane's workers and ends when it has run.
    using Run = std::function<QCoro::Task<>(std::function<void()>)>;

    BusyWorkers(int workers, const Run& run) : _jobs(workers + 4) {
        for (int job = 0; job < _jobs; ++job) {
            // The gates outlive this for the workers that are still leaving them.
            launch(run([gates = _gates] {
                gates->running.release();
                gates->open.acquire();
            }));
        }
        _isFilled = _gates->running.tryAcquire(workers, int(patience.count()));
    }
    ~BusyWorkers() { _gates->open.release(_jobs); }
    BusyWorkers(const BusyWorkers&) = delete;
    BusyWorkers& operator=(const BusyWorkers&) = delete;

    /// False when the workers did not all take a job of this within the patience.
    [[nodiscard]] bool isFilled() const { return _isFilled; }

private:
    struct Gates {
        QSemaphore running;
        QSemaphore open;
    };

    /// More than the workers, so that the ones left over hold up what comes after, too.
    const int _jobs;
    std::shared_ptr<Gates> _gates = std::make_shared<Gates>();
    bool _isFilled = false;
};

/// The long-work workers of `offThreadInBackground`, held as a backup or an export holds them.
class BusyLongWork : public BusyWorkers {
public:
    // As many as the application gives long work: one fewer than the processors.
    BusyLongWork()
        : BusyWorkers(std::max(1, QThread::idealThreadCount() - 1),
                      [](std::function<void()> job) { return offThreadInBackground(job); }) {}
};

/// The workers of `offThreadPromptly`, held.
class BusyPromptWork : public BusyWorkers {
public:
    BusyPromptWork()
        : BusyWorkers(orvel::detail::promptWorkers,
                      [](std::function<void()> job) { return offThreadPromptly(job); }) {}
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

/// As `awaitBesideBusyPool`, for work that someone waits for: the long-work workers stay held
/// throughout, as a backup or an export may hold them for minutes, and the work must end anyway.
template <typename T>
T awaitBesideBusyLanes(const std::function<QCoro::Task<T>()>& start,
                       const std::function<bool()>& reached) {
    const BusyLongWork longWork;
    if (!longWork.isFilled()) {
        throw std::runtime_error("The long-work workers were not filled");
    }
    return awaitBesideBusyPool<T>(start, reached);
}

} // namespace orvel::test
