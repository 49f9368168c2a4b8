#pragma once

#include "models/references/reference_audio.h"

namespace orvel {

class TtsService;

/// How far the seek buttons of every card move.
inline constexpr int cardSeekSeconds = 5;

/// What every card of the player reads of it and asks of it, whatever it shows.
class CardHost {
public:
    [[nodiscard]] virtual const ReferenceAudio& reference() const = 0;
    /// The one speech service, for the read-aloud bar, the marked sentence and the voices.
    [[nodiscard]] virtual TtsService& speech() const = 0;
    [[nodiscard]] virtual bool isExpanded() const = 0;
    [[nodiscard]] virtual bool showsText() const = 0;
    /// A card that cannot sound always shows its text, and offers no switch for it.
    [[nodiscard]] virtual bool canToggleText() const = 0;

    virtual void toggleExpanded() = 0;
    virtual void toggleShowText() = 0;
    virtual void showVoicePicker() = 0;

protected:
    ~CardHost() = default;
};

} // namespace orvel
