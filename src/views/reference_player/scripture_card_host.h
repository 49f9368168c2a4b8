#pragma once

#include "models/passages/scripture_passage.h"
#include "models/references/verse_range_selection.h"
#include "platform/audio/audio_player.h"
#include "views/reference_player/card_host.h"

#include <QString>

#include <chrono>

namespace orvel {

/// What a scripture card reads of its player and asks of it: the passage heard or read aloud,
/// its transport, and the verses or stretch picked on it.
class ScriptureCardHost : public CardHost {
public:
    [[nodiscard]] virtual PlayerState playerState() const = 0;
    [[nodiscard]] virtual std::chrono::milliseconds position() const = 0;
    [[nodiscard]] virtual std::chrono::milliseconds duration() const = 0;
    /// The length of the passage's recording, with the files that its verse times leave open
    /// as far as they have been measured.
    [[nodiscard]] virtual std::chrono::milliseconds recordingLength() const = 0;
    [[nodiscard]] virtual double playbackRate() const = 0;
    [[nodiscard]] virtual double speechRate() const = 0;
    /// The passage is read aloud rather than heard from its recording.
    [[nodiscard]] virtual bool readsPassageAloud() const = 0;
    /// The timeline of the passage read aloud.
    [[nodiscard]] virtual ScriptureTtsTimeline readingTimeline() const = 0;
    [[nodiscard]] virtual QString passageLocale() const = 0;
    [[nodiscard]] virtual Qt::LayoutDirection passageDirection() const = 0;
    [[nodiscard]] virtual const VerseRangeSelection& pickedVerses() const = 0;

    /// Plays or pauses, opening the card.
    virtual void play() = 0;
    virtual void seekBy(int seconds) = 0;
    virtual void seekTo(std::chrono::milliseconds at) = 0;
    virtual void cycleSpeed() = 0;
    virtual void cycleReadingSpeed() = 0;
    virtual void goToVerse(int index) = 0;
    /// The verse before (-1) or after (1) the one under the playhead.
    virtual void stepVerse(int direction) = 0;
    virtual void pickVerse(int index) = 0;
    virtual void clearPickedVerses() = 0;
    virtual void pickTime(qint64 start, qint64 end) = 0;

protected:
    ~ScriptureCardHost() = default;
};

} // namespace orvel
