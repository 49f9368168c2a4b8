#pragma once

#include "views/kit/controls/pressable.h"
#include "views/kit/ui.h"
#include "views/understand/understand_conditions.h"

#include <functional>

namespace orvel {

class ConnectivityProvider;
class OrvelAppState;
class PassageExplanations;
class TtsService;

/// What the explanation card asks of the study tab's one player, and what it hands it.
struct ExplanationCardHooks {
    CardPlaybackLookups lookups;
    std::function<void(const InlineText&)> onToggleReadAloud;
    std::function<void(const InlineText&, int sentence)> onReadFromSentence;
    /// Before the read-aloud bar starts speaking by itself.
    std::function<void()> onBeforeReadAloud;
    /// Steps the speech rate, and ends once it is applied.
    std::function<QCoro::Task<>()> onCycleSpeechRate;
    /// Lets the user pick a voice; `onChosen` runs once one is applied, and never when the user
    /// closes the list without choosing.
    std::function<void(Callback onChosen)> onChangeVoice;
    std::function<void(const QString& key)> onOpenFocus;
    std::function<void(const ReferenceAudio&)> onTogglePin;
};

/// What the explanation card uses. Made once for the view that shows it, and outlives its cards.
struct ExplanationCardContext {
    Ui ui;
    OrvelAppState& state;
    TtsService& tts;
    const ConnectivityProvider& connectivity;
    PassageExplanations& explanations;
    ExplanationCardHooks hooks;
};

} // namespace orvel
