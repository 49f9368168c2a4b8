#include "utils/async.h"

#include <QAbstractEventDispatcher>
#include <QLoggingCategory>
#include <QScopeGuard>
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

} // namespace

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
    const Promise<> done;
    auto task = done.task();
    QThreadPool::globalInstance()->start([done, work = std::move(work)] {
        try {
            work();
        } catch (...) {
            done.reject(std::current_exception());
        }
        done.resolve();
    });
    return task;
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
