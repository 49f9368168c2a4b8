#pragma once

#include "services/reference_playback/preserved_playback_state.h"

#include <QHash>

namespace orvel {

/// The saved playback states of every reference player, by namespace, for as long as the
/// application runs. Nothing of it is stored.
class SavedReferenceStates {
public:
    /// Made empty on first use.
    [[nodiscard]] PreservedPlaybackStates& forNamespace(const QString& name) {
        return _byNamespace[name];
    }
    /// None while nothing was kept under the name.
    [[nodiscard]] const PreservedPlaybackStates* findNamespace(const QString& name) const {
        const auto found = _byNamespace.constFind(name);
        return found == _byNamespace.cend() ? nullptr : &*found;
    }

private:
    QHash<QString, PreservedPlaybackStates> _byNamespace;
};

} // namespace orvel
