#pragma once

#include "utils/async.h"
#include "utils/turn_queue.h"

#include <utility>

namespace orvel {

/// A `TurnQueue` for blocking jobs: each runs off the interface thread in its turn. Jobs already
/// given still run when the worker is destroyed.
class SerialWorker {
public:
    /// As `offThread`.
    template <typename Work, typename T = std::invoke_result_t<Work&>>
    [[nodiscard]] QCoro::Task<T> run(Work work) {
        const auto turn = co_await _turns.next();
        co_return co_await offThread(std::move(work));
    }

private:
    TurnQueue _turns;
};

} // namespace orvel
