#pragma once

#include "utils/promise.h"

#include <QObject>
#include <QPointer>
#include <QScopeGuard>

#include <chrono>
#include <functional>
#include <optional>
#include <source_location>
#include <stdexcept>
#include <variant>

namespace orvel {

/// A wait that `withTimeout` gave up.
class TimeoutError : public std::runtime_error {
public:
    TimeoutError() : std::runtime_error("The operation timed out") {}
};

namespace detail {

/// The workers of `offThreadPromptly`: two keep one slow disk from holding up a write to another.
inline constexpr int promptWorkers = 2;
/// The workers of `offThreadUrgently`, two for the same reason.
inline constexpr int urgentWorkers = 2;

/// The workers that work off the window's thread runs on: Qt's pool, and those kept apart for
/// long work, for the copies that someone waits for, and for the writes that guard a take.
enum class Lane { Shared, Long, Prompt, Urgent };

void logEscaped(const std::exception_ptr& error, const std::source_location& origin);
[[nodiscard]] QCoro::Task<> runOn(Lane lane, std::function<void()> work);
/// Starts `work` on the workers of `offThreadUrgently`, and waits for nothing.
void startUrgently(std::function<void()> work);
[[nodiscard]] QCoro::Task<> endWithin(QCoro::Task<> task, std::chrono::milliseconds limit);

template <typename T>
QCoro::Task<> logFailureOf(QCoro::Task<T> task, std::source_location origin) {
    try {
        co_await task;
    } catch (...) {
        logEscaped(std::current_exception(), origin);
    }
}

/// Stands for every failure in `withCleanup`.
struct AnyFailure {};

template <typename T>
QCoro::Task<> storeResult(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> result) {
    result->emplace(co_await std::move(task));
}

/// Runs `work` on the workers of `lane`, and gives its result or rethrows its exception.
template <typename Work, typename T = std::invoke_result_t<Work&>>
[[nodiscard]] QCoro::Task<T> runWorkOn(Lane lane, Work work) {
    // This frame lives until the workers are done with it, and frees the captures on the
    // caller's thread.
    if constexpr (std::is_void_v<T>) {
        co_await runOn(lane, [&work] { work(); });
    } else {
        std::optional<T> result;
        co_await runOn(lane, [&work, &result] { result.emplace(work()); });
        co_return std::move(*result);
    }
}

} // namespace detail

/// Whether `failure` holds a `Failure`.
template <typename Failure>
[[nodiscard]] bool isFailureOf(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const Failure&) {
        return true;
    } catch (...) {
        return false;
    }
}

/// Lets a flow run on by itself, and logs the exception that escapes it.
template <typename T>
void launch(QCoro::Task<T> task, std::source_location origin = std::source_location::current()) {
    detail::logFailureOf(std::move(task), origin);
}

/// The outcome of `task`, or `Cancelled` when `owner` died meanwhile.
template <typename T>
[[nodiscard]] QCoro::Task<T> guarded(const QObject* owner, QCoro::Task<T> task) {
    const QPointer<const QObject> alive(owner);
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            if (alive) {
                co_return;
            }
        } else {
            T result = co_await std::move(task);
            if (alive) {
                co_return std::move(result);
            }
        }
    } catch (...) {
        if (alive) {
            throw;
        }
    }
    throw Cancelled();
}

/// As above, for a flow that works on the state of two owners that may die apart, such as a
/// service and the application whose stores it was given.
template <typename T>
[[nodiscard]] QCoro::Task<T> guarded(const QObject* owner, const QObject* otherOwner,
                                     QCoro::Task<T> task) {
    return guarded(owner, guarded(otherOwner, std::move(task)));
}

/// Runs `work` on the thread pool, and gives its result or rethrows its exception. The caller may
/// be gone before it ends, so it captures by value.
template <typename Work, typename T = std::invoke_result_t<Work&>>
[[nodiscard]] QCoro::Task<T> offThread(Work work) {
    return detail::runWorkOn(detail::Lane::Shared, std::move(work));
}

/// As `offThread`, for long work that the window does not wait for, such as loading everything
/// installed: it runs on workers of its own, one fewer than the processors, so that however much
/// of it is queued, the window keeps a processor and the pool stays free for the work it waits on.
template <typename Work, typename T = std::invoke_result_t<Work&>>
[[nodiscard]] QCoro::Task<T> offThreadInBackground(Work work) {
    return detail::runWorkOn(detail::Lane::Long, std::move(work));
}

/// Drops the long work of `offThreadInBackground` that has not begun, which ends its waiters, and
/// waits for what runs: what the application's end does, for one that ends without it.
void endLongWork();

/// As `offThread`, for work that someone waits for and that may take seconds, such as the copy of
/// a take that is opened: it runs on workers of its own, so that no backup or export holds it
/// back, and what was given runs to its end before the application does.
template <typename Work, typename T = std::invoke_result_t<Work&>>
[[nodiscard]] QCoro::Task<T> offThreadPromptly(Work work) {
    return detail::runWorkOn(detail::Lane::Prompt, std::move(work));
}

/// As `offThreadPromptly`, for the few writes that guard a take, which a crash must find done and
/// nothing may keep waiting: the note of a running recording, the mark of an emergency delete, and
/// the search that the quit's flush waits for before it deletes. Its workers are kept for these,
/// so that the copies of `offThreadPromptly`, which may hold both of theirs for seconds, never
/// queue ahead; what takes seconds must not go here.
template <typename Work, typename T = std::invoke_result_t<Work&>>
[[nodiscard]] QCoro::Task<T> offThreadUrgently(Work work) {
    return detail::runWorkOn(detail::Lane::Urgent, std::move(work));
}

/// The outcome of `task`, after the clean-up that `cleanup()` makes has ended, however the task
/// ended: a clean-up that awaits cannot stand in a `catch` block. `cleanup` is a callable, since a
/// task starts as it is made; it may also return nothing. A failure of the clean-up itself
/// replaces the task's. With `Failure` given, such as `std::exception`, a task that throws
/// anything else, as `Cancelled` once its owner died, is not cleaned up after.
template <typename Failure = detail::AnyFailure, typename T, typename Cleanup>
[[nodiscard]] QCoro::Task<T> withCleanup(QCoro::Task<T> task, Cleanup cleanup) {
    std::exception_ptr failure;
    std::optional<std::conditional_t<std::is_void_v<T>, std::monostate, T>> result;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
        } else {
            result.emplace(co_await std::move(task));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if constexpr (!std::is_same_v<Failure, detail::AnyFailure>) {
        if (failure && !isFailureOf<Failure>(failure)) {
            std::rethrow_exception(failure);
        }
    }
    if constexpr (std::is_void_v<std::invoke_result_t<Cleanup&>>) {
        cleanup();
    } else {
        co_await cleanup();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    if constexpr (!std::is_void_v<T>) {
        co_return std::move(*result);
    }
}

/// Marks work of `owner` under way until the returned guard ends: sets the flag `member`, or counts
/// one more in it, and undoes that when the guard ends, unless the owner has gone meanwhile, as
/// one may while a coroutine of its waits.
template <typename Owner, typename T>
[[nodiscard]] auto markedUnderWay(Owner* owner, T Owner::* member) {
    static_assert(std::is_same_v<T, bool> || std::is_integral_v<T>);
    if constexpr (std::is_same_v<T, bool>) {
        owner->*member = true;
    } else {
        ++(owner->*member);
    }
    return qScopeGuard([self = QPointer<Owner>(owner), member] {
        if (Owner* const alive = self.data()) {
            if constexpr (std::is_same_v<T, bool>) {
                alive->*member = false;
            } else {
                --(alive->*member);
            }
        }
    });
}

/// Ends after `duration`; for zero, on the next turn of the event loop.
[[nodiscard]] QCoro::Task<> delay(std::chrono::milliseconds duration);

/// The outcome of `task`, or `TimeoutError` after `limit`. The task itself goes on.
template <typename T>
[[nodiscard]] QCoro::Task<T> withTimeout(QCoro::Task<T> task, std::chrono::milliseconds limit) {
    if constexpr (std::is_void_v<T>) {
        co_await detail::endWithin(std::move(task), limit);
    } else {
        const auto result = std::make_shared<std::optional<T>>();
        co_await detail::endWithin(detail::storeResult(std::move(task), result), limit);
        co_return std::move(**result);
    }
}

/// A task that has already ended.
[[nodiscard]] QCoro::Task<> readyTask();

template <typename T>
[[nodiscard]] QCoro::Task<T> readyTask(T value) {
    co_return std::move(value);
}

} // namespace orvel
