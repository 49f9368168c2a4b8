#pragma once

#include "views/speech/read_aloud_context.h"

namespace orvel {

class AppFolders;
class AppLifecycle;
class Clock;
class FileDelivery;
class FileDialogs;

/// What the sheet of a take's section texts uses.
struct SectionTextContext : ViewContext {
    const Clock& clock;
    AppLifecycle& lifecycle;
    PlaybackServices& playback;
    SpeechServices& speech;
    FileDialogs& fileDialogs;
    FileDelivery& fileDelivery;
    const AppFolders& folders;
    const ReadAloudContext& readAloud;
};

} // namespace orvel
