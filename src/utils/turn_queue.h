#pragma once

#include "utils/promise.h"

namespace orvel {

/// Lets flows run one after another, in the order in which they asked:
/// `const auto turn = co_await guarded(this, _queue.next());`
class TurnQueue {
public:
    /// The next flow starts when this is gone.
    using Turn = std::shared_ptr<void>;

    TurnQueue() { _lastTurnEnded.resolve(); }

    [[nodiscard]] QCoro::Task<Turn> next();

private:
    Promise<> _lastTurnEnded;
};

} // namespace orvel
