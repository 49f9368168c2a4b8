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

Q_GLOBAL_STATIC(QThreadPool, backgroundPool)

/// Beside Qt's own pool, and like it ended with the application object: flows that wait for its
/// work must not outlive the event loop that resumes them.
QThreadPool& backgroundLane() {
    static const bool prepared = [] {
        backgroundPool()->setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
        qAddPostRoutine(endLongWork);
        return true;
    }();
    Q_UNUSED(prepared);
    return *backgroundPool();
}

Q_GLOBAL_STATIC(QThreadPool, promptPool)

/// For the copies, scans and removals that someone waits for, which no backup or export may hold
/// up.
QThreadPool& promptLane() {
    static const bool prepared = [] {
        promptPool()->setMaxThreadCount(detail::promptWorkers);
        qAddPostRoutine([] { promptPool()->waitForDone(); });
        return true;
    }();
    Q_UNUSED(prepared);
    return *promptPool();
}

Q_GLOBAL_STATIC(QThreadPool, urgentPool)

/// For the short writes that guard a take, which not even a copy that someone waits for may hold
/// up.
QThreadPool& urgentLane() {
    static const bool prepared = [] {
        urgentPool()->setMaxThreadCount(detail::urgentWorkers);
        qAddPostRoutine([] { urgentPool()->waitForDone(); });
        return true;
    }();
    Q_UNUSED(prepared);
    return *urgentPool();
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
    backgroundPool()->clear();
    backgroundPool()->waitForDone();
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

QCoro::Task<> detail::runOnPool(std::function<void()> work) {
    return runIn(*QThreadPool::globalInstance(), std::move(work));
}

QCoro::Task<> detail::runInBackground(std::function<void()> work) {
    return runIn(backgroundLane(), std::move(work));
}

QCoro::Task<> detail::runPromptly(std::function<void()> work) {
    return runIn(promptLane(), std::move(work));
}

QCoro::Task<> detail::runUrgently(std::function<void()> work) {
    return runIn(urgentLane(), std::move(work));
}

void detail::startUrgently(std::function<void()> work) {
    urgentLane().start(std::move(work));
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
