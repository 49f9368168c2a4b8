#pragma once

#include "services/speech/tts_service.h"
#include "services/system/connectivity_provider.h"
#include "services/system/screen_wake_service.h"
#include "support/audio/audio_rig.h"
#include "support/platform/scripted_desktop.h"
#include "support/speech/scripted_speech_devices.h"
#include "support/state/test_install.h"

namespace orvel::test {

/// An install with the voice and the connection that a reference player is made with: the
/// scripted speech engine, started for "en-US", and a network that is online.
struct PlayerServicesRig {
    /// Throws when the voice cannot be started.
    PlayerServicesRig();

    TestInstall install;
    ScriptedSpeechDevices speech;
    ScriptedWakeLock wakeLock;
    ScreenWakeService screenWake{wakeLock};
    TtsEnvironment environment{speech};
    TtsService tts{environment, screenWake};
    ScriptedNetworkMonitor network;
    ConnectivityProvider connectivity{network};
};

/// The same, with the services for playing over the given kind of audio devices.
template <typename Audio>
struct BasicPlaybackRig : PlayerServicesRig {
    Audio rig;
};

using PlaybackRig = BasicPlaybackRig<AudioRig>;
/// With real sound, for the virtual desktop.
using RealPlaybackRig = BasicPlaybackRig<RealAudioRig>;

} // namespace orvel::test
