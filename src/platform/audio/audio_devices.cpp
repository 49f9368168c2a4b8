/*
 * Supplies the system's audio devices: a new, independently owned mpv-backed player or system
 * microphone for each call, unstarted.
 */
#include "platform/audio/audio_devices.h"

#include "platform/audio/mpv_player.h"
#include "platform/audio/system_microphone.h"

namespace orvel {

std::unique_ptr<AudioPlayer> SystemAudioDevices::createPlayer() {
    return std::make_unique<MpvPlayer>();
}

std::unique_ptr<Microphone> SystemAudioDevices::createMicrophone() {
    return std::make_unique<SystemMicrophone>();
}

} // namespace orvel
