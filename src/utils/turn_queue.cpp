/*
 * Chains callers through promises: each swaps in its own as the tail and awaits its predecessor's.
 */
#include "utils/turn_queue.h"

#include <utility>

namespace orvel {

QCoro::Task<TurnQueue::Turn> TurnQueue::next() {
    const auto previousEnded = std::exchange(_lastTurnEnded, {});
    // The pointer is null, yet its deleter still runs once the last copy is gone.
    Turn turn(nullptr, [ended = _lastTurnEnded](void*) { ended.resolve(); });
    co_await previousEnded.task();
    co_return std::move(turn);
}

} // namespace orvel
