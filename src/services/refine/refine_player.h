#pragma once

#include "models/references/verse_window.h"
#include "services/playback/take_player.h"
#include "services/refine/track_rules.h"

namespace orvel {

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

    [[nodiscard]] bool isPlaying() const { return _player.isPlaying(); }
    [[nodiscard]] bool isPaused() const { return _player.isPaused(); }
    [[nodiscard]] bool isStopped() const { return _player.isStopped(); }
    [[nodiscard]] qint64 positionMs() const { return _player.positionMs(); }
    /// As the engine measured it, and until then as it is stored.
    [[nodiscard]] qint64 durationMs() const { return _player.durationMs(); }
    /// The length recorded with the take, which its cards show.
    [[nodiscard]] qint64 storedDurationMs() const { return _player.storedDurationMs(); }
    [[nodiscard]] double playbackRate() const { return _player.rate(); }
    /// In order of position; every marker index counts these.
    [[nodiscard]] const QList<TranslationVerseMarker>& markers() const { return _player.markers(); }
    [[nodiscard]] const QList<qint64>& offsets() const { return _player.offsets(); }
    /// The verse that was tapped, or else the one at the playhead.
    [[nodiscard]] std::optional<int> currentMarker() const;
    /// The verse that was tapped to be played alone, also once it has played to its end.
    [[nodiscard]] std::optional<int> scopedVerse() const;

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

    void reset(const TranslationRecording& take);
    void playWatched(TakeRange range, qint64 fromMs);
    void resume();
    void movePlayhead(qint64 positionMs);
    void setScopedVerse(const std::optional<ScopedVerse>& verse);
    void onPosition();
    void onRangeChanged();

    RefineSelection& _selection;
    TakePlayer _player;
    QString _takeId;
    std::optional<ScopedVerse> _scopedVerse;
};

} // namespace orvel
