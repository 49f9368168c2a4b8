#pragma once

#include "services/reference_playback/preserved_playback_state.h"
#include "services/reference_playback/scoped_playback_states.h"

#include <QObject>

#include <optional>

namespace orvel {

class ActiveCard;
class OrvelAppState;

/// What `saveActive` does to the active card's state before it keeps it.
struct SavePlaybackOptions {
    /// Paused when anything was under way.
    bool pauseIfActive = false;
    /// Stopped at the start; wins over `pauseIfActive`.
    bool resetPosition = false;
    /// The project scope to keep it under; the current one when none.
    std::optional<QString> scope{};
};

/// The saved states of the study tab's cards in the current project scope, and what a card
/// shows: its saved state, with the live playhead over it while it is the active card.
class CardStates final : public QObject {
    Q_OBJECT

public:
    CardStates(OrvelAppState& state, const ActiveCard& card, QObject* parent = nullptr);

    /// The active project, or "__global__".
    [[nodiscard]] QString scopeKey() const;
    /// The stopped state at zero when nothing is kept.
    [[nodiscard]] PreservedPlaybackState
    savedStateFor(const QString& key, const std::optional<QString>& scope = {}) const;
    void setSavedState(const QString& key, const PreservedPlaybackState& state,
                       const std::optional<QString>& scope = {});
    /// What a card shows: its saved state, with the live player fields when it is active.
    [[nodiscard]] PreservedPlaybackState
    viewStateFor(const QString& key, const std::optional<QString>& scope = {}) const;
    /// Keeps the active card's state; nothing when no card is active.
    void saveActive(SavePlaybackOptions options = {});
    void setExpanded(const QString& key, bool expanded);
    /// Forgets every card of the scope.
    void clearScope(const QString& scope);

signals:
    /// A card's saved state changed: its expansion, its pause or its resume point.
    void savedStateChanged(const QString& key);
    /// Cards are to look at their states again.
    void changed();

private:
    OrvelAppState& _state;
    const ActiveCard& _card;
    ScopedPlaybackStates _states;
};

} // namespace orvel
