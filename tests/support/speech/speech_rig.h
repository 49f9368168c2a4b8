#pragma once

#include "services/speech/speech_services.h"
#include "services/system/screen_wake_service.h"
#include "support/platform/scripted_desktop.h"
#include "support/speech/scripted_speech_devices.h"

namespace orvel::test {

/// The speech services over scripted engines and recognisers, and a wake lock that holds nothing
/// awake.
struct SpeechRig {
    ScriptedSpeechDevices devices;
    ScriptedWakeLock wakeLock;
    ScreenWakeService screenWake{wakeLock};
    SpeechServices speech{devices, screenWake};
    TtsService& tts = speech.sharedRuntimeInstance();
};

} // namespace orvel::test
