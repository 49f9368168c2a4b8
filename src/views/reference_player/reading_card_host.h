#pragma once

#include "models/references/reference_audio.h"
#include "services/reference_playback/inline_reading_state.h"

#include <QString>

namespace orvel {

class TtsService;

/// What a card that reads its own text aloud in place, as notes do, reads of its player and asks
/// of it. The card keeps nothing of the playback and reaches no further.
class ReadingCardHost {
public:
    [[nodiscard]] virtual const ReferenceAudio& reference() const = 0;
    /// The one speech service, for the read-aloud bar and the marked sentence.
    [[nodiscard]] virtual TtsService& speech() const = 0;
    [[nodiscard]] virtual bool isExpanded() const = 0;
    [[nodiscard]] virtual bool showsText() const = 0;
    /// A card that cannot sound always shows its text, and offers no switch for it.
    [[nodiscard]] virtual bool canToggleText() const = 0;
    [[nodiscard]] virtual InlineReadingState readingState(const QString& text) const = 0;
    /// The reading that the service speaks is this player's.
    [[nodiscard]] virtual bool ownsReading() const = 0;
    [[nodiscard]] virtual QString readingLocale() const = 0;
    [[nodiscard]] virtual double speechRate() const = 0;
    [[nodiscard]] virtual Qt::LayoutDirection readingDirection() const = 0;

    virtual void toggleExpanded() = 0;
    virtual void toggleShowText() = 0;
    /// Plays or pauses the reading, opening the card.
    virtual void playReading(const QString& text) = 0;
    virtual void toggleReading(const QString& text) = 0;
    virtual void readFrom(const QString& text, int sentence) = 0;
    virtual void cycleSpeechSpeed() = 0;
    /// Stops the player's own audio before the read-aloud bar speaks.
    virtual void silenceBeforeReading() = 0;
    virtual void showVoicePicker() = 0;

protected:
    ~ReadingCardHost() = default;
};

} // namespace orvel
