#pragma once

#include "views/kit/ui.h"
#include "views/understand/understand_conditions.h"

namespace orvel {

class ConnectivityProvider;
class OrvelAppState;
class PassageExplanations;
class TtsService;

/// What the explanation card uses. Made once for the view that shows it, and outlives its cards.
struct ExplanationCardContext {
    Ui ui;
    OrvelAppState& state;
    TtsService& tts;
    const ConnectivityProvider& connectivity;
    PassageExplanations& explanations;
    /// What the study tab's one player shows of the card's reading aloud.
    CardPlaybackLookups lookups;
    /// What the user does on the card, which that player carries out, so that the card takes
    /// turns with the tab's other cards.
    CardReadingActions& actions;
};

} // namespace orvel
