#pragma once

#include "services/reference_playback/inline_reading_state.h"
#include "views/reference_player/card_host.h"

#include <QString>

namespace orvel {

/// What a card that reads its own text aloud in place, as notes do, reads of its player and asks
/// of it. The card keeps nothing of the playback and reaches no further.
class ReadingCardHost : public CardHost {
public:
    [[nodiscard]] virtual InlineReadingState readingState(const QString& text) const = 0;
    /// The reading that the service speaks is this player's.
    [[nodiscard]] virtual bool ownsReading() const = 0;
    [[nodiscard]] virtual QString readingLocale() const = 0;
    [[nodiscard]] virtual double speechRate() const = 0;
    [[nodiscard]] virtual Qt::LayoutDirection readingDirection() const = 0;

    /// Plays or pauses the reading, opening the card.
    virtual void playReading(const QString& text) = 0;
    virtual void toggleReading(const QString& text) = 0;
    virtual void readFrom(const QString& text, int sentence) = 0;
    virtual void cycleSpeechSpeed() = 0;
    /// Stops the player's own audio before the read-aloud bar speaks.
    virtual void silenceBeforeReading() = 0;

protected:
    ~ReadingCardHost() = default;
};

} // namespace orvel
