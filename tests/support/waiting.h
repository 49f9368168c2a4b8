#pragma once

#include "utils/promise.h"
#include "utils/task.h"

#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace orvel::test {

/// Long enough for a sanitized build on a busy machine. Only a failing test waits it out.
inline constexpr std::chrono::milliseconds patience = std::chrono::seconds(60);

/// Runs the event loop until the condition holds. False if it never did.
[[nodiscard]] bool waitUntil(const std::function<bool()>& condition,
                             std::chrono::milliseconds timeout = patience);

/// Delivers the events that are already queued, deferred deletions included.
void drainEvents();

/// Waits until the work on the shared pool has ended, and delivers what it answered, until what
/// that hands the pool has ended too: a look at a file that would have said something has then
/// said it. Work on the other lanes, and work that waits for a timer, is not waited for.
void finishPoolWork();

/// Runs the event loop until every event posted before the call has been delivered, whatever its
/// priority. What those events post in turn comes after: call it once for each such step of a
/// chain, to know that a step that would have followed has been taken.
void deliverPostedEvents();

/// How long after `arm` is handed a call that call is made, the event loop running meanwhile; none
/// when it is not made within `timeout`. For a time-out, which may come late but never early.
[[nodiscard]] std::optional<std::chrono::milliseconds>
timeUntilCalled(const std::function<void(std::function<void()>)>& arm,
                std::chrono::milliseconds timeout = patience);

/// Blocks until the condition holds, as a long paint or a crowded machine holds up the window:
/// nothing turns the event loop meanwhile. The condition is tried again whenever a file directly
/// in `folder` is made, written, closed, renamed or removed. False if it never held.
[[nodiscard]] bool waitWithoutEventsUntil(const QString& folder,
                                          const std::function<bool()>& condition,
                                          std::chrono::milliseconds timeout = patience);

namespace detail {

template <typename T>
struct Outcome {
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    std::exception_ptr error;
};

template <typename T>
QCoro::Task<> settle(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            outcome->value = true;
        } else {
            outcome->value.emplace(co_await std::move(task));
        }
    } catch (...) {
        outcome->error = std::current_exception();
    }
}

} // namespace detail

/// Runs the event loop until the task ends, and gives its result or throws its exception.
template <typename T>
T await(QCoro::Task<T> task) {
    const auto outcome = std::make_shared<detail::Outcome<T>>();
    const auto settling = detail::settle(std::move(task), outcome);
    if (!waitUntil([&] { return outcome->value.has_value() || outcome->error; })) {
        throw std::runtime_error("The awaited task never finished");
    }
    if (outcome->error) {
        std::rethrow_exception(outcome->error);
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*outcome->value);
    }
}

/// Whether the task, begun already, ends with `Cancelled` once `meanwhile` has run, as a flow must
/// whose owner or stores go away under it. Throws any other exception of the task, and when it
/// never ends.
template <typename T>
[[nodiscard]] bool endsCancelled(QCoro::Task<T> task, const std::function<void()>& meanwhile) {
    const auto outcome = std::make_shared<detail::Outcome<T>>();
    const auto settling = detail::settle(std::move(task), outcome);
    meanwhile();
    if (!waitUntil([&] { return outcome->value.has_value() || outcome->error; })) {
        throw std::runtime_error("The awaited task never finished");
    }
    if (!outcome->error) {
        return false;
    }
    try {
        std::rethrow_exception(outcome->error);
    } catch (const Cancelled&) {
        return true;
    }
}

} // namespace orvel::test
