#pragma once

#include "services/reference_playback/preserved_playback_state.h"
#include "utils/task.h"

#include <QString>

namespace orvel {

/// What playing a scripture or study-step card on the shared engine needs of the tab's playback
/// around it: the cards' saved states, the handing over from one active card to the next, and
/// the one playback ownership.
class CardPlaybackHost {
public:
    /// The card's saved state in the current scope.
    [[nodiscard]] virtual PreservedPlaybackState savedStateForCard(const QString& key) const = 0;
    virtual void saveStateForCard(const QString& key, const PreservedPlaybackState& state) = 0;
    /// What the card shows: its saved state, with the live player fields when it is active.
    [[nodiscard]] virtual PreservedPlaybackState viewStateForCard(const QString& key) const = 0;
    /// Parks the active card before another takes over; with `stopInlineTts`, a card text being
    /// read is stopped rather than paused.
    [[nodiscard]] virtual QCoro::Task<> parkActiveCard(bool stopInlineTts) = 0;
    /// Stops the active card and saves it stopped at the start.
    [[nodiscard]] virtual QCoro::Task<> stopActiveCard() = 0;
    virtual void claimPlaybackFocus() = 0;
    virtual void releasePlaybackFocusIfOwned() = 0;

protected:
    ~CardPlaybackHost() = default;
};

} // namespace orvel
