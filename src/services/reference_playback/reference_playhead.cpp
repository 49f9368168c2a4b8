/*
 * Stores a new state or position and signals only when the value differs, so repeated reports of
 * the same place stay silent.
 */
#include "services/reference_playback/reference_playhead.h"

namespace orvel {

void ReferencePlayhead::setState(PlayerState state) {
    if (state != _at.state) {
        _at.state = state;
        emit changed();
    }
}

void ReferencePlayhead::setPosition(std::chrono::milliseconds position) {
    if (position != _at.position) {
        _at.position = position;
        emit positionChanged();
    }
}

// The duration is stored first, so a listener to positionChanged already reads the new one.
void ReferencePlayhead::showAt(PlayerState state, std::chrono::milliseconds position,
                               std::chrono::milliseconds duration) {
    _at.duration = duration;
    setPosition(position);
    setState(state);
}

} // namespace orvel
