/*
 * Turns a live state into one fit for keeping, in which nothing is playing.
 */
#include "services/reference_playback/preserved_playback_state.h"

namespace orvel {

PreservedPlaybackState PreservedPlaybackState::pausedSnapshot() const {
    auto copy = *this;
    // A stopped player with position 0 but duration 5000 still counts as under way and is kept as
    // paused.
    const bool underWay = playerState == PlayerState::playing ||
                          playerState == PlayerState::paused || position.count() > 0 ||
                          duration.count() > 0;
    copy.playerState = underWay ? PlayerState::paused : PlayerState::stopped;
    return copy;
}

} // namespace orvel
