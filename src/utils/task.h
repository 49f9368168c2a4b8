#pragma once

#include <QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>

// QCoro 0.8 moves from whatever `co_return` names, so `co_return _cache;` empties the member. This
// promise type takes its place and treats the operand as `return` would. It is part of the
// precompiled headers, because every file must see the same one.

template <typename T>
    requires std::is_object_v<T>
class QCoro::detail::TaskPromise<T> final : public TaskPromiseBase {
public:
    Task<T> get_return_object() noexcept {
        return Task<T>(std::coroutine_handle<TaskPromise>::from_promise(*this));
    }

    void unhandled_exception() { _error = std::current_exception(); }

    template <typename Value = T>
        requires std::is_constructible_v<T, Value>
    void return_value(Value&& value) {
        _value.emplace(std::forward<Value>(value));
    }

    T& result() {
        if (_error) {
            std::rethrow_exception(_error);
        }
        return *_value;
    }

private:
    std::optional<T> _value;
    std::exception_ptr _error;
};
