#pragma once

#include <QPointer>
#include <QScopeGuard>

#include <utility>

namespace orvel {

/// Runs `undo` as the returned guard goes, however the flow that holds it ends, unless `owner` died
/// meanwhile: a mark that holds a player's events back while a step runs must come down after a
/// failure too, yet nothing of a player that is gone may be touched.
template <typename Owner, typename Undo>
[[nodiscard]] auto undoUnlessGone(Owner* owner, Undo undo) {
    return qScopeGuard([alive = QPointer<Owner>(owner), undo = std::move(undo)]() mutable {
        if (alive) {
            undo();
        }
    });
}

} // namespace orvel
