#pragma once

#include "platform/audio/ffmpeg.h"
#include "platform/folders/app_folders.h"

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
};

} // namespace orvel
