#pragma once

#include "platform/audio/audio_player.h"

namespace orvel {

/// The player through which the application plays all audio: it also keeps the screen awake while
/// it plays. It takes no part in single active playback; its user claims the coordinator.
class PlaybackAudioEngine : public AudioPlayer {
    Q_OBJECT

public:
    [[nodiscard]] bool isPlaying() const { return state() == PlayerState::playing; }
    [[nodiscard]] bool isPaused() const { return state() == PlayerState::paused; }
};

} // namespace orvel
