#include "services/playback/playback_services.h"

#include "platform/audio/audio_devices.h"
#include "services/playback/platform_playback_audio_engine.h"

namespace orvel {

PlaybackServices::PlaybackServices(AudioDevices& devices, ScreenWakeService& screenWake)
    : _devices(devices), _screenWake(screenWake) {}

std::unique_ptr<PlaybackAudioEngine> PlaybackServices::createEngine() const {
    return std::make_unique<PlatformPlaybackAudioEngine>(_devices.createPlayer(), _screenWake);
}

} // namespace orvel
