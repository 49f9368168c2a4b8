#pragma once

#include "views/explanation/explanation_card_context.h"

namespace orvel {

class UnderstandPlaybackController;

/// The hooks through which explanation cards read aloud with the study tab's one player, so that
/// they take turns with its other cards. `onOpenFocus` opens the focus view on a card's key.
[[nodiscard]] ExplanationCardHooks
explanationCardHooks(UnderstandPlaybackController& player, const Ui& ui, TtsService& tts,
                     OrvelAppState& state, std::function<void(const QString&)> onOpenFocus);

} // namespace orvel
