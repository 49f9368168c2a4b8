#pragma once

#include "views/context/view_context.h"

namespace orvel {

class AppFolders;
class Clock;
class FileDelivery;
class FileDialogs;
class IdentityService;
class PlaybackServices;
class PreferenceStore;
class ScreenWakeService;
class SecureStore;
class SpeechServices;

/// What the Share tab uses.
struct ShareContext : ViewContext {
    const Clock& clock;
    const AppFolders& folders;
    PreferenceStore& preferences;
    SecureStore& secrets;
    IdentityService& identity;
    FileDialogs& fileDialogs;
    FileDelivery& fileDelivery;
    ScreenWakeService& screenWake;
    SpeechServices& speech;
    PlaybackServices& playback;
};

} // namespace orvel
