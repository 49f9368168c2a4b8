#pragma once

#include "utils/task.h"

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

namespace orvel {

/// Unwinds a flow whose result nobody wants any more. Deliberately not a `std::exception`, so that
/// error handling lets it pass.
struct Cancelled {};

namespace detail {

/// What a promise is apart from its value: settled once, from any thread.
class Settlement {
public:
    Settlement();

    /// Of all callers only the first gets true; that one must go on to `publish`.
    [[nodiscard]] bool claim() const;
    void publish(std::exception_ptr error) const;
    [[nodiscard]] bool isSettled() const;
    [[nodiscard]] QCoro::Task<> wait() const;

private:
    class State;
    class Lease;
    std::shared_ptr<Lease> _lease;
};

} // namespace detail

/// A result that arrives later and can be awaited any number of times. Copies share one result,
/// which any thread may settle; the first to do so wins. A waiter resumes on its own thread from
/// the event loop, never inside `resolve`. When the last copy goes unsettled, waiters end by
/// `Cancelled`.
template <typename T = void>
class Promise {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    using Slot = std::shared_ptr<std::optional<Value>>;

public:
    /// Returns whether this call settled the promise.
    bool resolve(Value value) const {
        if (!_settlement.claim()) {
            return false;
        }
        _slot->emplace(std::move(value));
        _settlement.publish(nullptr);
        return true;
    }

    bool resolve() const
        requires std::is_void_v<T>
    {
        return resolve({});
    }

    /// Takes an exception or a `std::exception_ptr`.
    template <typename Error>
    bool reject(Error error) const {
        if (!_settlement.claim()) {
            return false;
        }
        if constexpr (std::is_same_v<Error, std::exception_ptr>) {
            _settlement.publish(std::move(error));
        } else {
            _settlement.publish(std::make_exception_ptr(std::move(error)));
        }
        return true;
    }

    [[nodiscard]] bool isSettled() const { return _settlement.isSettled(); }

    /// Ready at once when the promise is settled. A move-only value goes to the first waiter.
    [[nodiscard]] QCoro::Task<T> task() const { return valueAfter(_settlement.wait(), _slot); }

private:
    static QCoro::Task<T> valueAfter(QCoro::Task<> settled, [[maybe_unused]] Slot slot) {
        co_await settled;
        if constexpr (std::is_copy_constructible_v<T>) {
            co_return T(**slot);
        } else if constexpr (!std::is_void_v<T>) {
            co_return std::move(**slot);
        }
    }

    detail::Settlement _settlement;
    Slot _slot = std::make_shared<std::optional<Value>>();
};

} // namespace orvel
