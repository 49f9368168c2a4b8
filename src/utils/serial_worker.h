#pragma once

#include "utils/async.h"
#include "utils/turn_queue.h"

#include <utility>

namespace orvel {

/// A `TurnQueue` for blocking jobs: each runs off the interface thread in its turn. Jobs already
/// given still run when the worker is destroyed.
class SerialWorker {
public:
    enum class Lane {
        /// `offThread`
        shared,
        /// `offThreadPromptly`
        prompt,
    };

    explicit SerialWorker(Lane lane = Lane::shared) : _lane(lane) {}

    template <typename Work, typename T = std::invoke_result_t<Work&>>
    [[nodiscard]] QCoro::Task<T> run(Work work) {
        // Read before the wait: the worker may be gone by the time the turn comes.
        const Lane lane = _lane;
        const auto turn = co_await _turns.next();
        if (lane == Lane::prompt) {
            co_return co_await offThreadPromptly(std::move(work));
        }
        co_return co_await offThread(std::move(work));
    }

private:
    Lane _lane;
    TurnQueue _turns;
};

} // namespace orvel
