#pragma once

#include "utils/async.h"
#include "utils/turn_queue.h"

#include <deque>
#include <memory>
#include <mutex>
#include <utility>

namespace orvel {

namespace detail {

/// Jobs that run one after another on the workers of `offThreadUrgently`, in the order given.
/// Each starts as soon as the one before has ended, without a turn of the event loop between.
class Strand {
public:
    /// Ends once `job` has run, with its exception.
    [[nodiscard]] QCoro::Task<> post(std::function<void()> job);

private:
    struct Queue {
        std::mutex mutex;
        std::deque<std::function<void()>> jobs;
        bool isDraining = false;
    };

    static void drain(Queue& queue);

    std::shared_ptr<Queue> _queue = std::make_shared<Queue>();
};

} // namespace detail

/// A `TurnQueue` for blocking jobs: each runs off the interface thread in its turn. Jobs already
/// given still run when the worker is destroyed.
class SerialWorker {
public:
    enum class Lane {
        /// `offThread`; a job starts from the event loop once the one before has ended.
        shared,
        /// The workers of `offThreadUrgently`; a job starts on them as soon as the one before has
        /// ended, however busy the event loop is.
        urgent,
    };

    explicit SerialWorker(Lane lane = Lane::shared) : _lane(lane) {}

    template <typename Work, typename T = std::invoke_result_t<Work&>>
    [[nodiscard]] QCoro::Task<T> run(Work work) {
        // Everything of the worker is read before the first wait: it may be gone by then.
        if (_lane == Lane::urgent) {
            if constexpr (std::is_void_v<T>) {
                co_await _strand.post([&work] { work(); });
                co_return;
            } else {
                std::optional<T> result;
                co_await _strand.post([&work, &result] { result.emplace(work()); });
                co_return std::move(*result);
            }
        }
        const auto turn = co_await _turns.next();
        co_return co_await offThread(std::move(work));
    }

private:
    Lane _lane;
    TurnQueue _turns;
    detail::Strand _strand;
};

} // namespace orvel
