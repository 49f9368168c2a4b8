#pragma once

#include "services/passages/passage_services.h"
#include "views/context/view_context.h"

namespace orvel {

class Clock;
class DesktopShell;
class SpeechServices;

/// What the Choose tab uses.
struct ChooseContext : ViewContext {
    const Clock& clock;
    PassageServices passages;
    SpeechServices& speech;
    DesktopShell& desktop;
};

} // namespace orvel
