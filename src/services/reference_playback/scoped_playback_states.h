#pragma once

#include "services/reference_playback/preserved_playback_state.h"

#include <QHash>
#include <QString>

namespace orvel {

/// Where each card of the study tab was left, per project scope, for as long as the tab lives: a
/// card that comes back shows paused where it was, and leaving a project can forget all of its
/// cards at once.
class ScopedPlaybackStates {
public:
    /// The scope, "::" and the card key.
    [[nodiscard]] static QString scopedKey(const QString& scope, const QString& key);

    /// The stopped state at zero when nothing is kept.
    [[nodiscard]] PreservedPlaybackState value(const QString& scope, const QString& key) const;
    void insert(const QString& scope, const QString& key, const PreservedPlaybackState& state);
    /// Forgets every card of the scope.
    void removeScope(const QString& scope);

private:
    QHash<QString, PreservedPlaybackState> _states;
};

} // namespace orvel
