#include "utils/async.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcAsync, "orvel.async")

/// The timer belongs to the event loop, so flows that still wait at exit are unwound.
QTimer* callLater(std::chrono::milliseconds duration, std::function<void()> action) {
    auto* timer = new QTimer(QAbstractEventDispatcher::instance());
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action = std::move(action)] {
        timer->deleteLater();
        action();
    });
    timer->start(std::max(duration, std::chrono::milliseconds::zero()));
    return timer;
}

QCoro::Task<> settleWith(QCoro::Task<> task, Promise<> promise, QPointer<QTimer> deadline) {
    const auto stopDeadline = qScopeGuard([&deadline] { delete deadline; });
    try {
        co_await task;
        promise.resolve();
    } catch (const Cancelled&) {
        // Dropping the promise passes the cancellation on.
    } catch (...) {
        promise.reject(std::current_exception());
    }
}

/// The workers beside Qt's own pool. They are made at their first use and, like it, ended with
/// the application object: flows that wait for their work must not outlive the event loop that
/// resumes them.
class Lanes {
public:
    Lanes() {
        _long.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
        _prompt.setMaxThreadCount(detail::promptWorkers);
        _urgent.setMaxThreadCount(detail::urgentWorkers);
        qAddPostRoutine(end);
    }

    QThreadPool& operator[](detail::Lane lane) {
        switch (lane) {
        case detail::Lane::Shared:
            return *QThreadPool::globalInstance();
        case detail::Lane::Long:
            return _long;
        case detail::Lane::Prompt:
            return _prompt;
        case detail::Lane::Urgent:
            break;
        }
        return _urgent;
    }

    /// Drops the long work that has not begun. What was given to the other lanes, the copies
    /// that someone waits for and the writes that guard a take, runs to its end.
    void endLongWork() {
        _long.clear();
        _long.waitForDone();
    }

private:
    static void end();

    QThreadPool _long;
    QThreadPool _prompt;
    QThreadPool _urgent;
};

Q_GLOBAL_STATIC(Lanes, lanes)

void Lanes::end() {
    // An application object that is itself static may end after the lanes have.
    if (lanes.isDestroyed()) {
        return;
    }
    lanes()->endLongWork();
    lanes()->_prompt.waitForDone();
    lanes()->_urgent.waitForDone();
}

QCoro::Task<> runIn(QThreadPool& pool, std::function<void()> work) {
    const Promise<> done;
    auto task = done.task();
    pool.start([done, work = std::move(work)] {
        try {
            work();
        } catch (...) {
            done.reject(std::current_exception());
        }
        done.resolve();
    });
    return task;
}

} // namespace

void endLongWork() {
    if (!lanes.isDestroyed()) {
        lanes()->endLongWork();
    }
}

void detail::logEscaped(const std::exception_ptr& error, const std::source_location& origin) {
    try {
        std::rethrow_exception(error);
    } catch (const Cancelled&) {
        // The quiet end of a flow whose owner is gone.
    } catch (const std::exception& failure) {
        qCWarning(lcAsync, "A flow started by %s failed: %s", origin.function_name(),
                  failure.what());
    } catch (...) {
        qCWarning(lcAsync, "A flow started by %s failed", origin.function_name());
    }
}

QCoro::Task<> detail::runOn(Lane lane, std::function<void()> work) {
    return runIn((*lanes())[lane], std::move(work));
}

void detail::startUrgently(std::function<void()> work) {
    (*lanes())[Lane::Urgent].start(std::move(work));
}

QCoro::Task<> detail::endWithin(QCoro::Task<> task, std::chrono::milliseconds limit) {
    const Promise<> ended;
    settleWith(std::move(task), ended, callLater(limit, [ended] { ended.reject(TimeoutError()); }));
    return ended.task();
}

QCoro::Task<> delay(std::chrono::milliseconds duration) {
    const Promise<> elapsed;
    callLater(duration, [elapsed] { elapsed.resolve(); });
    return elapsed.task();
}

QCoro::Task<> readyTask() {
    co_return;
}

} // namespace orvel
