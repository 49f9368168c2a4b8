#pragma once

#include "models/passages/scripture_passage.h"
#include "models/references/reference_audio.h"
#include "platform/audio/audio_player.h"
#include "services/reference_playback/passage_read_aloud.h"
#include "utils/task.h"

#include <QObject>

#include <chrono>
#include <optional>

namespace orvel {

class PassageAudio;
class PassageReadAloud;
class PlaybackSpeeds;
class InlineReading;
class ReferencePlayhead;
class ReferenceSourceRule;
class ReferenceVerseRanges;
class SharedEngine;
class SingleFileAudio;
class TtsService;

/// What the transport controls need of their reference player.
class ReferenceTransportHost {
public:
    [[nodiscard]] virtual const ReferenceAudio& reference() const = 0;
    /// Settles a switch to another reference that is under way.
    [[nodiscard]] virtual QCoro::Task<> awaitPendingReferenceSwitch() = 0;
    /// The estimate of the passage read aloud at the current speech rate.
    [[nodiscard]] virtual ScriptureTtsTimeline scriptureTtsTimeline() const = 0;
    virtual void claimPlaybackFocus() = 0;
    virtual void releasePlaybackFocusIfOwned() = 0;
    /// Another player holds playback now, which a failed start gives way to.
    [[nodiscard]] virtual bool playbackTakenByAnother() const = 0;
    /// A start that nothing overtook has begun; another player may have taken playback meanwhile.
    [[nodiscard]] virtual QCoro::Task<> startedPlaying() = 0;

protected:
    ~ReferenceTransportHost() = default;
};

/// A reference player's transport controls: play and pause, which chooses afresh at every start
/// between the recording and reading aloud, plays a picked range on its own, resumes a paused
/// card or starts it again from where it was saved, and reads a study step aloud when its audio
/// does not start; stop; seeks by time and by a few seconds; the speed of speech in a passage read
/// aloud; and following the engine, whose positions, ends and states move the playhead.
class ReferenceTransport final : public QObject {
    Q_OBJECT

public:
    struct Parts {
        ReferencePlayhead& playhead;
        SharedEngine& engine;
        PlaybackSpeeds& speeds;
        PassageAudio& passageAudio;
        PassageReadAloud& readAloud;
        SingleFileAudio& singleFile;
        ReferenceVerseRanges& ranges;
        InlineReading& inlineReading;
        const ReferenceSourceRule& sourceRule;
    };

    ReferenceTransport(TtsService& tts, Parts parts, ReferenceTransportHost& host,
                       QObject* parent = nullptr);

    /// A stop is under way; positions mean nothing meanwhile.
    [[nodiscard]] bool isStopping() const { return _isStopping; }
    /// Speech alone sounds for the reference: the engine's events are not its own.
    [[nodiscard]] bool speechOnly() const;
    /// The passage is read aloud rather than played: as the last start or a dead stream decided,
    /// else as the source rule says now.
    [[nodiscard]] bool readsPassageAloud() const;
    /// A new reference: the next start decides afresh.
    void forgetMode() { _readsAloud.reset(); }
    /// Reads the passage aloud from the verse, until it is started afresh or the reference changes.
    [[nodiscard]] QCoro::Task<> readAloudFrom(int verse);

    /// Pauses what plays, else resumes or starts.
    [[nodiscard]] QCoro::Task<> togglePlayPause();
    [[nodiscard]] QCoro::Task<> stop();
    [[nodiscard]] QCoro::Task<> stopIfPlaying();
    /// By whole seconds; the cards pass -5 and +5.
    [[nodiscard]] QCoro::Task<> seekRelative(int seconds);
    [[nodiscard]] QCoro::Task<> seekAbsolute(std::chrono::milliseconds position);
    /// Moves the passage that plays to a time and plays on there. Playing on may load the file
    /// afresh, as it does a stream still starting: a load that fails is a start that failed.
    [[nodiscard]] QCoro::Task<> playPassageOnAt(qint64 ms);
    /// The speech speed of a passage read aloud; the place in the verse is kept.
    [[nodiscard]] QCoro::Task<> cycleScriptureTtsSpeed();
    /// A passage read aloud came to an end: the player shows it stopped at the start, or only
    /// stopped when the speech service refused it, and gives up playback.
    void showReadingEnd(ReadingEnd how);

signals:
    /// Anything a card shows, but the playhead alone.
    void changed();
    /// The playhead moved.
    void positionChanged();

private:
    void onEngineState(PlayerState state);
    void onEngineDuration(std::chrono::milliseconds duration);
    void onEnginePosition(std::chrono::milliseconds position);
    void onEngineCompleted();
    /// A play of the whole reference: resumes the paused engine where it can, else starts it.
    [[nodiscard]] QCoro::Task<> resumeOrStart();
    [[nodiscard]] QCoro::Task<> startPlayback(std::chrono::milliseconds start);
    /// Runs a start of the reference or of a stretch of it; one that fails leaves the card
    /// stopped, the engine free and playback unclaimed.
    [[nodiscard]] QCoro::Task<> startOrFallBack(QCoro::Task<> start);
    [[nodiscard]] QCoro::Task<> fallBackAfterFailedStart();
    [[nodiscard]] QCoro::Task<> seekTo(qint64 targetMs, bool clampTarget);
    /// The length that tells whether a play starts again from the beginning.
    [[nodiscard]] std::chrono::milliseconds durationForReplay() const;

    TtsService& _tts;
    ReferencePlayhead& _playhead;
    SharedEngine& _engine;
    PlaybackSpeeds& _speeds;
    PassageAudio& _passageAudio;
    PassageReadAloud& _readAloud;
    SingleFileAudio& _singleFile;
    ReferenceVerseRanges& _ranges;
    InlineReading& _inlineReading;
    const ReferenceSourceRule& _sourceRule;
    ReferenceTransportHost& _host;
    bool _isStopping = false;
    std::optional<bool> _readsAloud;
};

} // namespace orvel
