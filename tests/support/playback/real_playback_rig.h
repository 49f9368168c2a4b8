#pragma once

#include "services/speech/tts_service.h"
#include "services/system/connectivity_provider.h"
#include "services/system/screen_wake_service.h"
#include "support/audio/audio_rig.h"
#include "support/platform/scripted_desktop.h"
#include "support/speech/scripted_speech_devices.h"
#include "support/state/test_install.h"

namespace orvel::test {

/// An install with what a reference player is made with, over the real sound devices and a real
/// voice for "en-US", online. For the virtual desktop.
struct RealPlaybackRig {
    /// Throws when the voice cannot be had.
    RealPlaybackRig();

    TestInstall install;
    RealAudioRig rig;
    ScriptedSpeechDevices speech;
    ScriptedWakeLock wakeLock;
    ScreenWakeService screenWake{wakeLock};
    TtsEnvironment environment{speech};
    TtsService tts{environment, screenWake};
    ScriptedNetworkMonitor network;
    ConnectivityProvider connectivity{network};
};

} // namespace orvel::test
