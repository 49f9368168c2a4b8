#pragma once

#include "services/playback/playback_services.h"
#include "services/recording/audio_probe.h"
#include "services/recording/recording_services.h"
#include "services/system/screen_wake_service.h"
#include "support/audio/scripted_audio_devices.h"
#include "support/platform/scripted_desktop.h"
#include "utils/clock.h"

namespace orvel::test {

/// The services for playing and recording, over the real FFmpeg and the given kind of devices.
template <typename Devices>
class BasicAudioRig {
public:
    /// Without folders it serves only for playing.
    explicit BasicAudioRig(AppFolders folders = AppFolders({}))
        : _recording{_devices, _playback, _clock, std::move(folders), Ffmpeg::locate()} {}

    [[nodiscard]] Devices& devices() { return _devices; }
    [[nodiscard]] PlaybackServices& playback() { return _playback; }
    /// Its FFmpeg may be replaced before it is handed on.
    [[nodiscard]] RecordingServices& recording() { return _recording; }
    [[nodiscard]] ScreenWakeService& screenWake() { return _screenWake; }
    [[nodiscard]] bool isScreenKeptAwake() const { return _wakeLock.isEnabled(); }

private:
    Devices _devices;
    SystemClock _clock;
    ScriptedWakeLock _wakeLock;
    ScreenWakeService _screenWake{_wakeLock};
    PlaybackServices _playback{_devices, _screenWake, soundLengthBy(Ffmpeg::locate())};
    RecordingServices _recording;
};

using AudioRig = BasicAudioRig<ScriptedAudioDevices>;
/// With real sound, for the virtual desktop.
using RealAudioRig = BasicAudioRig<SystemAudioDevices>;

} // namespace orvel::test
