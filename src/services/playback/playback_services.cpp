/*
 * Bundles the one coordinator with what it takes to make engines, and gives each caller an engine
 * with its own player.
 */
#include "services/playback/playback_services.h"

#include "platform/audio/audio_devices.h"
#include "services/playback/platform_playback_audio_engine.h"

namespace orvel {

// The devices and the wake service are kept by reference and must outlive this object.
PlaybackServices::PlaybackServices(AudioDevices& devices, ScreenWakeService& screenWake,
                                   SoundLength soundLength)
    : _devices(devices), _screenWake(screenWake), _soundLength(std::move(soundLength)) {}

std::unique_ptr<PlaybackAudioEngine> PlaybackServices::createEngine() const {
    return std::make_unique<PlatformPlaybackAudioEngine>(_devices.createPlayer(), _screenWake);
}

} // namespace orvel
