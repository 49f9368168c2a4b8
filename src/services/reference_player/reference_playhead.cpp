/*
 * Keeps a playback state and position, emitting a separate signal for each only when the new value
 * differs.
 */
#include "services/reference_player/reference_playhead.h"

#include <utility>

namespace orvel {

void ReferencePlayhead::setState(PlayerState state) {
    if (state != _state) {
        _state = state;
        emit changed();
    }
}

void ReferencePlayhead::setPosition(std::chrono::milliseconds position) {
    if (position != _position) {
        _position = position;
        emit positionChanged();
    }
}

std::optional<VerseWindow> ReferencePlayhead::takePreviewWindow() {
    // Empties the member while returning it, so an immediate second call gets nullopt.
    return std::exchange(_previewWindow, std::nullopt);
}

} // namespace orvel
