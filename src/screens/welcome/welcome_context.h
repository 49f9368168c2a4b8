#pragma once

#include "screens/welcome/starter_download.h"
#include "screens/welcome/welcome_recovery.h"
#include "views/context/installed_content.h"
#include "views/context/view_context.h"

namespace orvel {

class BibleModeService;
class Clock;
class IdentityService;
class ScreenWakeService;
class SpeechServices;

/// What the first run's welcome uses.
struct WelcomeContext : ViewContext {
    const Clock& clock;
    IdentityService& identity;
    BibleModeService& bibleMode;
    SpeechServices& speech;
    ScreenWakeService& screenWake;
    /// The content that a first run in the hidden mode may offer to download.
    StarterDownloadServices starterDownload{};
    /// The installed Bible text, whose sections the first download offers.
    const InstalledContent& content;
    WelcomeRecoveryServices recovery;
};

} // namespace orvel
