#pragma once

#include "views/context/content_readers.h"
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
    /// The installed Bible text, whose sections the first download offers.
    const ContentReaders& content;
};

} // namespace orvel
