#include "utils/promise.h"

#include <QAbstractEventDispatcher>
#include <QPointer>
#include <QScopeGuard>

#include <atomic>
#include <coroutine>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

namespace orvel::detail {
namespace {

/// Resumes flows that unwind one after another rather than one inside another. A flow's end often
/// drops the next one's sleeper (a queue of turns is a chain of them), and nesting those would
/// take a stack frame per flow.
void resumeToUnwind(std::coroutine_handle<> flow) {
    thread_local std::deque<std::coroutine_handle<>>* pending = nullptr;
    if (pending) {
        pending->push_back(flow);
        return;
    }
    std::deque<std::coroutine_handle<>> flows{flow};
    pending = &flows;
    const auto done = qScopeGuard([] { pending = nullptr; });
    while (!flows.empty()) {
        const std::coroutine_handle<> next = flows.front();
        flows.pop_front();
        next.resume();
    }
}

/// A suspended flow. If it is dropped before it was woken (the event loop is gone, or the promise),
/// it is resumed all the same, to unwind and free its frames.
class Sleeper {
public:
    Sleeper(std::coroutine_handle<> flow, bool& woken) : _flow(flow), _woken(woken) {}
    Q_DISABLE_COPY_MOVE(Sleeper)

    ~Sleeper() {
        if (_flow) {
            resumeToUnwind(_flow);
        }
    }

    [[nodiscard]] bool isOnThisThread() const {
        return _loop == QAbstractEventDispatcher::instance();
    }

    static void wakeLater(std::unique_ptr<Sleeper> sleeper) {
        if (QObject* loop = sleeper->_loop) {
            QMetaObject::invokeMethod(
                loop, [sleeper = std::move(sleeper)] { sleeper->wake(); }, Qt::QueuedConnection);
        }
    }

private:
    void wake() {
        _woken = true;
        std::exchange(_flow, nullptr).resume();
    }

    std::coroutine_handle<> _flow;
    bool& _woken;
    QPointer<QObject> _loop = QAbstractEventDispatcher::instance();
};

} // namespace

class Settlement::State {
public:
    using Sleepers = std::vector<std::unique_ptr<Sleeper>>;

    std::atomic<bool> claimed = false;

    [[nodiscard]] Sleepers publish(std::exception_ptr error) {
        const std::scoped_lock lock(_mutex);
        _error = std::move(error);
        _published = true;
        return std::exchange(_sleepers, {});
    }

    static QCoro::Task<> wait(std::shared_ptr<State> state) {
        Awaiter awaiter{*state};
        co_await awaiter;
    }

private:
    struct Awaiter {
        State& state;
        bool woken = false;

        [[nodiscard]] bool await_ready() const noexcept { return false; }

        bool await_suspend(std::coroutine_handle<> flow) {
            const std::scoped_lock lock(state._mutex);
            if (state._published) {
                woken = true;
                return false;
            }
            state._sleepers.push_back(std::make_unique<Sleeper>(flow, woken));
            return true;
        }

        void await_resume() const {
            if (!woken) {
                throw Cancelled();
            }
            if (state._error) {
                std::rethrow_exception(state._error);
            }
        }
    };

    std::mutex _mutex;
    bool _published = false;
    std::exception_ptr _error;
    Sleepers _sleepers;
};

/// Shared by the copies of a promise but not by its waiters, so its end means that nobody can
/// settle the promise any more.
class Settlement::Lease {
public:
    Lease() = default;
    Q_DISABLE_COPY_MOVE(Lease)

    ~Lease() {
        if (state->claimed.exchange(true)) {
            return;
        }
        for (auto& sleeper : state->publish(std::make_exception_ptr(Cancelled()))) {
            if (!sleeper->isOnThisThread()) {
                Sleeper::wakeLater(std::move(sleeper));
            }
        }
    }

    const std::shared_ptr<State> state = std::make_shared<State>();
};

Settlement::Settlement() : _lease(std::make_shared<Lease>()) {}

bool Settlement::claim() const {
    return !_lease->state->claimed.exchange(true);
}

void Settlement::publish(std::exception_ptr error) const {
    for (auto& sleeper : _lease->state->publish(std::move(error))) {
        Sleeper::wakeLater(std::move(sleeper));
    }
}

bool Settlement::isSettled() const {
    return _lease->state->claimed;
}

QCoro::Task<> Settlement::wait() const {
    return State::wait(_lease->state);
}

} // namespace orvel::detail
