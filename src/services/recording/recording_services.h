#pragma once

#include "platform/audio/ffmpeg.h"
#include "platform/folders/app_folders.h"
#include "services/recording/open_sessions.h"

namespace orvel {

class AudioDevices;
class Clock;
class PlaybackServices;

/// What anything that records is given. Copy it freely; the services outlive their users.
struct RecordingServices {
    AudioDevices& devices;
    PlaybackServices& playback;
    const Clock& clock;
    AppFolders folders;
    Ffmpeg ffmpeg;
    OpenSessions openSessions{};
};

} // namespace orvel
