#pragma once

#include "models/references/verse_window.h"
#include "platform/audio/audio_player.h"
#include "services/playback/playback_owner.h"
#include "services/playback/take_audio_preflight.h"
#include "services/refine/track_rules.h"

#include <memory>

namespace orvel {

class PlaybackAudioEngine;
class PlaybackServices;
class RefineSelection;
struct TranslationRecording;

/// Plays the take being refined: all of it, the selected range, a comment's range, or one verse.
/// Its state changes with the call, not when the engine catches up, so quick taps never cross.
class RefinePlayer : public QObject {
    Q_OBJECT

public:
    RefinePlayer(PlaybackServices& services, RefineSelection& selection);
    ~RefinePlayer() override;

    /// Another take, or other audio, starts afresh and clears the selection.
    void setTake(const TranslationRecording& take);

    [[nodiscard]] bool isPlaying() const { return _state == PlayerState::playing; }
    [[nodiscard]] bool isPaused() const { return _state == PlayerState::paused; }
    [[nodiscard]] bool isStopped() const { return _state == PlayerState::stopped; }
    [[nodiscard]] qint64 positionMs() const { return _positionMs; }
    /// As the engine measured it, and until then as it is stored.
    [[nodiscard]] qint64 durationMs() const;
    [[nodiscard]] double playbackRate() const { return _rate; }
    /// In order of position; every marker index counts these.
    [[nodiscard]] const QList<TranslationVerseMarker>& markers() const { return _markers; }
    [[nodiscard]] const QList<qint64>& offsets() const { return _offsets; }
    /// The verse that was tapped, or else the one at the playhead.
    [[nodiscard]] std::optional<int> currentMarker() const;

    /// Plays the selected range when there is one.
    void togglePlay();
    void pause();
    /// Plays the range, and then waits at its start.
    void playRange(TakeRange range);
    void cycleSpeed();

    void seekTo(qint64 positionMs);
    /// Unlike the other seeks, it keeps the selected range.
    void seekRelative(int seconds);
    void seekToAdjacentVerse(int direction);
    /// Plays that verse alone, pauses it or resumes it. Inside selected verses it unselects them.
    void navigateToVerseMarker(int index);
    /// Playback of the range then runs on past its end.
    void clearRange();

    /// A tap at `x` of a track that is drawn at `zoom`.
    void tapTrack(double x, double zoom);
    /// A long press that did not move.
    void holdTrack(qint64 positionMs);

signals:
    /// Anything but the position.
    void changed();
    void positionChanged();
    void failed(orvel::TakeAudioOpenFailure failure);

private:
    struct ScopedVerse {
        VerseWindow window;
        bool reachedEnd = false;
    };

    void reset();
    void playWatched(TakeRange range, qint64 fromMs);
    void playFrom(qint64 positionMs);
    void resume();
    void cueAt(qint64 positionMs);
    void movePlayhead(qint64 positionMs);
    void setScopedVerse(const std::optional<ScopedVerse>& verse);

    [[nodiscard]] bool ensureTakeAudioOpenable();
    QCoro::Task<> watchOpening(QCoro::Task<> opening);
    void surfaceFailure(TakeAudioOpenFailure failure);

    void setState(PlayerState state);
    void setPosition(qint64 positionMs);
    void onEnginePosition(std::chrono::milliseconds position);
    void onCompleted();
    void onRangeChanged();

    RefineSelection& _selection;
    std::unique_ptr<PlaybackAudioEngine> _engine;
    PlaybackOwner _owner;

    QString _takeId;
    QString _filePath;
    qint64 _storedDurationMs = 0;
    qint64 _measuredDurationMs = 0;
    QList<TranslationVerseMarker> _markers;
    QList<qint64> _offsets;

    PlayerState _state = PlayerState::stopped;
    qint64 _positionMs = 0;
    double _rate = 1;
    std::optional<ScopedVerse> _scopedVerse;
    /// The range that is playing, at whose end playback stops.
    std::optional<TakeRange> _watchedRange;
    /// The selected range was playing when it was paused, so "play" goes on inside it.
    bool _pausedInRange = false;
};

} // namespace orvel
