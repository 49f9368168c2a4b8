#pragma once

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
};

} // namespace orvel
