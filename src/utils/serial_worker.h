#pragma once

#include "utils/async.h"

#include <QScopeGuard>

#include <utility>

namespace orvel {

/// Runs jobs off the interface thread, one after another in the order in which they were given.
/// Jobs already given still run when the worker is destroyed.
class SerialWorker {
public:
    SerialWorker() { _last.resolve(); }

    /// As `offThread`.
    template <typename Work, typename T = std::invoke_result_t<Work&>>
    [[nodiscard]] QCoro::Task<T> run(Work work) {
        const Promise<> done;
        const auto letNextRun = qScopeGuard([&done] { done.resolve(); });
        auto turn = std::exchange(_last, done).task();
        co_await turn;
        co_return co_await offThread(std::move(work));
    }

private:
    Promise<> _last;
};

} // namespace orvel
