#pragma once

#include "models/references/verse_window.h"
#include "platform/audio/audio_player.h"
#include "views/reference_player/reading_card_host.h"

#include <chrono>
#include <optional>

namespace orvel {

/// What a study step card reads of its player and asks of it: a step without a recording to play
/// reads its text in place, and one with a recording has its transport and a picked stretch.
class StepCardHost : public ReadingCardHost {
public:
    /// The step is heard from its recording rather than read aloud.
    [[nodiscard]] virtual bool playsRecording() const = 0;
    [[nodiscard]] virtual PlayerState playerState() const = 0;
    [[nodiscard]] virtual std::chrono::milliseconds position() const = 0;
    [[nodiscard]] virtual std::chrono::milliseconds duration() const = 0;
    /// The stretch of the recording picked to play on its own.
    [[nodiscard]] virtual const std::optional<VerseWindow>& pickedStretch() const = 0;
    [[nodiscard]] virtual double playbackRate() const = 0;

    /// Plays or pauses, opening the card.
    virtual void play() = 0;
    virtual void seekBy(int seconds) = 0;
    virtual void seekTo(std::chrono::milliseconds at) = 0;
    virtual void pickStretch(qint64 start, qint64 end) = 0;
    virtual void clearStretch() = 0;
    virtual void cycleSpeed() = 0;

protected:
    ~StepCardHost() = default;
};

} // namespace orvel
