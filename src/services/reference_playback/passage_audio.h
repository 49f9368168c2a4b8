#pragma once

#include "models/passages/scripture_passage.h"
#include "models/references/passage_timeline.h"
#include "models/references/verse_window.h"
#include "platform/audio/audio_source.h"
#include "services/reference_playback/playback_core_services.h"
#include "utils/task.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <chrono>
#include <optional>

namespace orvel {

class LivePlayhead;
class SharedEngine;

/// What playing a passage over its chapter files needs of the host whose card shows it.
class PassageAudioHost {
public:
    /// The passage that the card plays now; none when it plays no passage.
    [[nodiscard]] virtual const ScripturePassage* playedPassage() const = 0;
    /// The key of what the card plays now, which a stream's fallback must still find.
    [[nodiscard]] virtual QString playedKey() const = 0;
    virtual void claimPlaybackFocus() = 0;
    /// The engine's positions mean nothing now: a stop is under way, or speech drives the card.
    [[nodiscard]] virtual bool ignoresPositions() const = 0;
    /// What to play for a chapter file; none when its address may not be played.
    [[nodiscard]] virtual std::optional<AudioSource> passageAudioSource(const QString& address) = 0;
    /// The stretch being played on its own reached its end.
    [[nodiscard]] virtual QCoro::Task<> finishVersePreview() = 0;
    /// The last chapter file is over.
    [[nodiscard]] virtual QCoro::Task<> stop() = 0;
    /// A load that nothing overtook started the passage; a host whose hold on playback another
    /// player may have taken meanwhile gives way.
    [[nodiscard]] virtual QCoro::Task<> startedPlaying() = 0;

    /// The estimate of the passage read aloud at the current speech rate.
    [[nodiscard]] virtual ScriptureTtsTimeline
    scriptureTtsTimeline(const ScripturePassage& passage) const = 0;
    [[nodiscard]] virtual QString scriptureTtsLocale(const ScripturePassage& passage) const = 0;
    /// The language that the audio-unavailable notice names.
    [[nodiscard]] virtual QString scriptureLanguage(const ScripturePassage& passage) const = 0;
    /// Reads the passage aloud from the verse in place of a dead stream, on past the end of a
    /// stretch that was being played on its own.
    [[nodiscard]] virtual QCoro::Task<> readAloudFrom(int verse) = 0;
    /// Neither the stream nor a voice: the card stops before the notice.
    virtual void giveUpPassageAudio() = 0;
    /// Another player holds playback now, which the card gives way to rather than read over it.
    [[nodiscard]] virtual bool playbackTakenByAnother() const = 0;

protected:
    ~PassageAudioHost() = default;
};

/// A passage played as recorded audio, for either tab: its chapter files one after the other on
/// one passage timeline, positioning on that timeline, where a load or seek that a newer one
/// overtook shows nothing, the engine's positions turned back into passage time, and a stream
/// that never starts (or a file that the engine refuses while playing), after which the passage
/// is read aloud from the verse it had reached or, without a voice, the offline notice is given.
class PassageAudio final : public QObject {
    Q_OBJECT

public:
    PassageAudio(PlaybackCoreServices services, LivePlayhead& playhead, SharedEngine& engine,
                 PassageAudioHost& host, QObject* parent = nullptr);

    /// The passage that the card plays from now on, or none; the host says so as it changes.
    /// Its files are measured as `measure` does.
    void setPassage(const ScripturePassage* passage);
    /// Measures, once and in the background, the files on the device that segments of the passage
    /// run to the end of, so that its length is whole before they play. `changed` follows each.
    void measure(const ScripturePassage& passage);
    /// The timeline of the passage played now; empty when none.
    [[nodiscard]] const PassageTimeline& timeline() const { return _timeline; }
    /// The passage's total with the lengths of its files that are known so far: told by the
    /// engine, or measured on the device.
    [[nodiscard]] qint64 totalMsOf(const ScripturePassage& passage) const;
    /// The time inside the passage, as far as its files' lengths are known.
    [[nodiscard]] qint64 clampedOf(const ScripturePassage& passage, qint64 ms) const;
    /// A chapter file is being loaded or sought in; the engine's events are not news.
    [[nodiscard]] bool isSwitchingSegment() const;
    /// Where on the timeline the load or seek under way goes; none when none is under way.
    [[nodiscard]] std::optional<std::chrono::milliseconds> landing() const;

    /// Moves to a passage time, playing or paused, reloading the file when `forceReload` is set
    /// or it is not the one loaded. Failures pass on; true when no later positioning overtook it.
    /// The host hears `startedPlaying` only from `positionOrFallBack`.
    [[nodiscard]] QCoro::Task<bool> positionAt(qint64 ms, bool play, bool forceReload = false);
    /// The same, but a failure to play falls back as a dead stream does.
    [[nodiscard]] QCoro::Task<bool> positionOrFallBack(qint64 ms, bool play,
                                                       bool forceReload = false);
    /// Claims playback and resumes the paused engine, as `SharedEngine::resume`; a stream that
    /// was paused before it started is watched again from here.
    [[nodiscard]] QCoro::Task<bool> resume();
    /// Plays the next chapter file from its start, or stops after the last.
    [[nodiscard]] QCoro::Task<> advanceSegment();
    /// The engine played a chapter file to its end: the next one plays from its start. False after
    /// the last, where the host ends the passage in its own way. A stream that ended well before
    /// its segment did was cut off, and the passage is read on aloud as after a dead stream.
    [[nodiscard]] bool playNextFileIfAny();
    /// An engine position of the passage's current chapter file.
    void handlePosition(std::chrono::milliseconds position);
    /// The engine's length of the loaded file, which a segment without an end of its own runs to.
    void handleDuration(std::chrono::milliseconds duration);
    /// The audio cannot be had: lets the engine go and reads the passage aloud from the verse
    /// that it had reached, or gives the notice.
    [[nodiscard]] QCoro::Task<> fallBack();

signals:
    /// The length changed, or the playhead was put in place.
    void changed();
    /// The passage could neither be streamed nor read aloud: "This audio isn't downloaded…" for
    /// the language.
    void audioUnavailable(const QString& languageCode);

private:
    /// Loads the chapter file at `place` into the engine and plays it or leaves it paused there,
    /// or seeks inside it when it is loaded already.
    [[nodiscard]] QCoro::Task<> loadSegment(PassageTimeline timeline,
                                            PassageTimeline::FilePosition place, bool play,
                                            bool forceReload, quint64 generation);
    /// Remembers whether `address` is a stream yet to send a sound, and shows a start of one under
    /// way.
    void noteStreamStart(const QString& address, bool starts);
    /// Gives the stream up as dead unless it starts in time.
    void watchStreamStart(const QString& address);
    /// The stream of the current segment ended well before the segment's end.
    [[nodiscard]] bool streamWasCutShort() const;
    /// Opens the file after `segment` while that one plays, so that the join is not heard.
    void preloadAfter(const PassageTimeline& timeline, int segment);
    /// The passage's timeline with the file lengths learnt so far.
    [[nodiscard]] PassageTimeline timelineOf(const ScripturePassage& passage) const;
    [[nodiscard]] QCoro::Task<> measureFile(QString address, QString path);

    PlaybackCoreServices _services;
    LivePlayhead& _playhead;
    SharedEngine& _engine;
    PassageAudioHost& _host;
    /// Made once per passage: the engine's positions come many times a second.
    PassageTimeline _timeline;
    /// The engine's lengths of chapter files that a segment runs to the end of, by address, so
    /// that a passage made active again knows them before the file is loaded again.
    QHash<QString, qint64> _fileLengths;
    /// The addresses of files measured, or being measured, on the device.
    QSet<QString> _measured;
    std::chrono::milliseconds _landing{};
    /// The stream loaded last, until it starts; empty for a file that plays offline.
    QString _unstartedStream;
};

} // namespace orvel
