#include "services/reference_playback/reference_playhead.h"

#include <utility>

namespace orvel {
namespace {

/// Positions this close below the shown one, while not playing, are the engine catching up.
constexpr qint64 settlingSlackMs = 1;

} // namespace

bool ReferencePlayhead::isSettlingAt(qint64 ms) const {
    const qint64 below = _position.count() - ms;
    return !isPlaying() && below >= 0 && below <= settlingSlackMs;
}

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
    return std::exchange(_previewWindow, std::nullopt);
}

} // namespace orvel
