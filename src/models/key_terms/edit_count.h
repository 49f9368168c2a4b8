#pragma once

#include <algorithm>

// Each group of a take's fields counts its edits, so that two copies can be merged even when the
// clocks of their computers disagree.

namespace orvel {

/// The count of a group whose stored form had none.
constexpr int absentEditCount = -1;
constexpr int maxEditCount = 1'000'000;

[[nodiscard]] constexpr bool isValidEditCount(int count) {
    return count >= 0 && count <= maxEditCount;
}

/// The count itself, or 0 when it is absent or out of range.
[[nodiscard]] constexpr int legalEditCount(int count) {
    return isValidEditCount(count) ? count : 0;
}

[[nodiscard]] constexpr int nextEditCount(int count) {
    return std::min(legalEditCount(count) + 1, maxEditCount);
}

/// The side that the counts decide for; `stamp` when they leave it to the times.
enum class IncomingCountOrder { incoming, local, stamp };

[[nodiscard]] constexpr IncomingCountOrder incomingCountOrder(int incoming, int local) {
    if (incoming == absentEditCount || incoming == legalEditCount(local)) {
        return IncomingCountOrder::stamp;
    }
    return isValidEditCount(incoming) && incoming > legalEditCount(local)
               ? IncomingCountOrder::incoming
               : IncomingCountOrder::local;
}

[[nodiscard]] constexpr bool incomingEditWins(int incoming, int local, bool stampVerdict) {
    const IncomingCountOrder order = incomingCountOrder(incoming, local);
    return order == IncomingCountOrder::stamp ? stampVerdict
                                              : order == IncomingCountOrder::incoming;
}

} // namespace orvel
