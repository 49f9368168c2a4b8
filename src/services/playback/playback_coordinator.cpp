/*
 * Moves the active id between owners, counts claims, and signals only when the id really changes.
 */
#include "services/playback/playback_coordinator.h"

namespace orvel {

void PlaybackCoordinator::activate(const QString& ownerId) {
    // Raised before the signal, so listeners compare against the new count, and raised even if the
    // owner stays the same.
    ++_claims;
    setOwner(ownerId);
}

void PlaybackCoordinator::release(const QString& ownerId) {
    if (isOwner(ownerId)) {
        setOwner(std::nullopt);
    }
}

void PlaybackCoordinator::interruptActiveOwner() {
    ++_claims;
    setOwner(std::nullopt);
}

void PlaybackCoordinator::setOwner(std::optional<QString> ownerId) {
    if (_activeOwnerId != ownerId) {
        _activeOwnerId = std::move(ownerId);
        emit changed();
    }
}

} // namespace orvel
