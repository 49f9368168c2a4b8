#pragma once

#include "services/playback/playback_audio_engine.h"
#include "services/playback/playback_coordinator.h"

#include <memory>

namespace orvel {

class AudioDevices;
class ScreenWakeService;

/// What anything that plays is given: the application's one coordinator, and engines of its own.
class PlaybackServices {
public:
    PlaybackServices(AudioDevices& devices, ScreenWakeService& screenWake);

    [[nodiscard]] PlaybackCoordinator& coordinator() { return _coordinator; }
    /// An engine costs next to nothing until it plays.
    [[nodiscard]] std::unique_ptr<PlaybackAudioEngine> createEngine() const;

private:
    AudioDevices& _devices;
    ScreenWakeService& _screenWake;
    PlaybackCoordinator _coordinator;
};

} // namespace orvel
