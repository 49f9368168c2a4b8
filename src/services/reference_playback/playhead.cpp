#include "services/reference_playback/playhead.h"

namespace orvel {
namespace {

/// Positions this close below the shown one, while not playing, are the engine catching up.
constexpr qint64 settlingSlackMs = 1;

} // namespace

PreservedPlaybackState Playhead::over(PreservedPlaybackState saved) const {
    saved.playerState = state;
    saved.position = position;
    saved.duration = duration;
    saved.currentSegment = segment;
    saved.scriptureTtsVerseIndex = ttsVerseIndex;
    return saved;
}

bool Playhead::isSettlingAt(qint64 ms) const {
    const qint64 below = position.count() - ms;
    return !isPlaying() && below >= 0 && below <= settlingSlackMs;
}

} // namespace orvel
