#pragma once

#include "models/passages/scripture_passage.h"
#include "models/references/passage_timeline.h"
#include "services/reference_playback/card_playback_parts.h"
#include "services/reference_playback/passage_audio.h"
#include "utils/task.h"

#include <QObject>

#include <chrono>

namespace orvel {

class ScriptureRangeSelection;
class PassageReadAloud;
class PlaybackSpeeds;

/// The study tab's scripture cards on the shared engine: a passage played over the chapter files
/// it is joined from (`PassageAudio`), its play button, seeks and verse steps, and a picked range
/// played to its end and back to its start. A stream that never starts, or a file that the engine
/// refuses, falls back to reading the passage aloud or to the offline notice.
class PassagePlayback final : public QObject, private CardPlaybackParts, private PassageAudioHost {
    Q_OBJECT

public:
    PassagePlayback(CardPlaybackParts parts, ScriptureRangeSelection& selection,
                    PassageReadAloud& readAloud, PlaybackSpeeds& speeds, QObject* parent = nullptr);

    /// Makes the passage the active card as it was saved, in the mode the source rule gives now.
    void activate(const ScripturePassage& passage);
    /// The length of a card's recorded passage as far as its files are known. Those on the
    /// device that its verse times leave open are measured once asked for; `changed` follows.
    [[nodiscard]] qint64 recordingLengthOf(const ScripturePassage& passage);

    /// The play button of a scripture card: pauses, resumes, plays its selection, or starts it.
    [[nodiscard]] QCoro::Task<> play(ScripturePassage passage);
    [[nodiscard]] QCoro::Task<> seekRelative(ScripturePassage passage, int seconds);
    [[nodiscard]] QCoro::Task<> seekAbsolute(ScripturePassage passage,
                                             std::chrono::milliseconds position);
    /// A tap on a verse marker; one inside the card's verse selection only clears it.
    [[nodiscard]] QCoro::Task<> navigateToVerse(ScripturePassage passage, int index);
    /// -1 for the previous verse, +1 for the next.
    [[nodiscard]] QCoro::Task<> seekToAdjacentVerse(ScripturePassage passage, int direction);
    /// The speed chip of a card in read-aloud mode: the place in the verse is kept.
    [[nodiscard]] QCoro::Task<> cycleSpeechSpeed(ScripturePassage passage);

    /// An engine position while the active card is a passage.
    void handleEnginePosition(std::chrono::milliseconds position);
    /// The engine played the active passage's file to its end; false when the passage has ended
    /// and the card is to stop.
    [[nodiscard]] bool handleEngineCompleted();

signals:
    /// Anything that the active card shows, but the playhead alone.
    void changed();
    /// Neither the audio nor a voice: "This audio isn't downloaded…" for the language.
    void audioUnavailable(const QString& languageCode);

private:
    [[nodiscard]] QCoro::Task<> readAloud(ScripturePassage passage);
    [[nodiscard]] QCoro::Task<> positionOrFallBack(qint64 ms, bool play, bool forceReload);
    [[nodiscard]] QCoro::Task<> finishPreview();
    void showAudioUnavailable(const ScripturePassage& passage);
    [[nodiscard]] QCoro::Task<bool> playSelectedRangeIfAny(ScripturePassage passage);
    /// Makes the passage active when it is not; false when another card took over meanwhile.
    [[nodiscard]] QCoro::Task<bool> activateForMove(const ScripturePassage& passage, bool active);
    /// Moves the active passage to the target, reloading it when it was not active.
    [[nodiscard]] QCoro::Task<> moveTo(bool active, bool playing, qint64 target);

    // What the passage's chapter files need of the tab
    [[nodiscard]] const ScripturePassage* playedPassage() const override;
    [[nodiscard]] QString playedKey() const override;
    void claimPlaybackFocus() override;
    [[nodiscard]] bool ignoresPositions() const override;
    [[nodiscard]] std::optional<AudioSource> passageAudioSource(const QString& address) override;
    [[nodiscard]] QCoro::Task<> finishVersePreview() override { return finishPreview(); }
    [[nodiscard]] QCoro::Task<> stop() override;
    [[nodiscard]] QCoro::Task<> startedPlaying() override;
    [[nodiscard]] ScriptureTtsTimeline
    scriptureTtsTimeline(const ScripturePassage& passage) const override;
    [[nodiscard]] QString scriptureTtsLocale(const ScripturePassage& passage) const override;
    [[nodiscard]] QString scriptureLanguage(const ScripturePassage& passage) const override;
    [[nodiscard]] QCoro::Task<> readAloudFrom(int verse) override;
    void giveUpPassageAudio() override;
    [[nodiscard]] bool playbackTakenByAnother() const override;

    ScriptureRangeSelection& _selection;
    PassageReadAloud& _readAloud;
    PlaybackSpeeds& _speeds;
    PassageAudio _audio;
};

} // namespace orvel
