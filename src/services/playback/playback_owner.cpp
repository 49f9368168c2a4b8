/*
 * Ties one player to the coordinator under an id and turns the loss of that id into an
 * interruption. A start claims at once, or notes the count of claims and claims later only if the
 * count has not moved. A flag keeps whether this object owned playback at the last change, which
 * tells a loss from a change between others.
 */
#include "services/playback/playback_owner.h"

#include <utility>

namespace orvel {

PlaybackOwner::PlaybackOwner(PlaybackCoordinator& coordinator, QString playbackOwnerId)
    : _coordinator(&coordinator), _playbackOwnerId(std::move(playbackOwnerId)) {
    connect(&coordinator, &PlaybackCoordinator::changed, this,
            &PlaybackOwner::onCoordinatorChanged);
}

PlaybackOwner::~PlaybackOwner() {
    disposePlaybackOwner();
}

void PlaybackOwner::setPlaybackOwnerId(QString playbackOwnerId) {
    if (playbackOwnerId != _playbackOwnerId) {
        releaseStalePlayback(std::exchange(_playbackOwnerId, std::move(playbackOwnerId)));
    }
}

void PlaybackOwner::claimPlayback() {
    if (_coordinator) {
        _coordinator->activate(_playbackOwnerId);
        _playbackOwned = true;
    }
}

void PlaybackOwner::holdPlaybackClaim() {
    if (_coordinator) {
        _heldSince = _coordinator->announceClaim();
    }
}

bool PlaybackOwner::claimHeldPlayback() {
    // Taken out whatever the result, so a hold serves once. Held at count 5, it succeeds while the
    // count is 5 and fails once another claim makes it 6; with nothing held, the empty optional
    // equals no count.
    const auto heldSince = std::exchange(_heldSince, std::nullopt);
    if (!_coordinator || heldSince != _coordinator->claims()) {
        return false;
    }
    claimPlayback();
    return true;
}

bool PlaybackOwner::ownsPlayback() const {
    return _coordinator && _coordinator->isOwner(_playbackOwnerId);
}

void PlaybackOwner::releasePlaybackIfOwner() {
    _heldSince.reset();
    releaseStalePlayback(_playbackOwnerId);
}

void PlaybackOwner::releaseStalePlayback(const QString& formerOwnerId) {
    if (_coordinator && _coordinator->isOwner(formerOwnerId)) {
        // Cleared before the release, whose signal arrives inside the call: onCoordinatorChanged
        // would otherwise report an interruption.
        _playbackOwned = false;
        _coordinator->release(formerOwnerId);
    }
}

void PlaybackOwner::disposePlaybackOwner(bool release) {
    if (!_coordinator) {
        return;
    }
    _coordinator->disconnect(this);
    if (release) {
        releasePlaybackIfOwner();
    }
    // From here on claims do nothing, and a second call, such as the destructor's, returns at
    // once.
    _coordinator.clear();
}

void PlaybackOwner::onCoordinatorChanged() {
    const bool owned = ownsPlayback();
    const bool overtaken = _heldSince && *_heldSince != _coordinator->claims();
    if (overtaken) {
        _heldSince.reset();
    }
    if ((std::exchange(_playbackOwned, owned) && !owned) || overtaken) {
        emit playbackInterrupted();
    }
}

} // namespace orvel
