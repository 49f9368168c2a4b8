#pragma once

#include "models/takes/translation_verse_marker.h"
#include "platform/audio/audio_player.h"
#include "services/playback/take_audio_preflight.h"

#include <QList>

#include <memory>

namespace orvel {

class PlaybackAudioEngine;
class PlaybackOwner;
class PlaybackServices;

/// One recording on its timeline of verse markers, as every take player plays it: starts, pauses,
/// seeks and speeds, a stretch that ends by itself, the check of the file as it starts, and the
/// claim on single playback, made once that check has passed.
///
/// Its state changes with the call, not when the engine catches up, so quick taps never cross; the
/// engine's reports are taken only once the start that they could belong to has ended. Signals are
/// sent only for a change.
class TakePlayer : public QObject {
    Q_OBJECT

public:
    /// A part of the recording that plays by itself and stops at its end.
    struct Stretch {
        qint64 startMs = 0;
        qint64 endMs = 0;
        /// At its end the playhead goes back to its start, ready to play it again; else it stays.
        bool returnsToStart = true;

        bool operator==(const Stretch&) const = default;
    };

    struct Options {
        /// Without one it plays alongside whatever else is playing.
        QString ownerId{};
        /// For players that are many and seldom play.
        bool makesEngineWhenNeeded = false;
    };

    TakePlayer(PlaybackServices& services, Options options);
    ~TakePlayer() override;

    /// Releases the former id when it is active.
    void setOwnerId(const QString& ownerId);
    [[nodiscard]] bool ownsPlayback() const;

    /// Stops whatever plays and starts afresh on this recording, at the speed it had.
    void load(const QString& path, qint64 storedDurationMs);
    void setStoredDurationMs(qint64 durationMs) { _storedDurationMs = durationMs; }
    /// Whether the offsets of the verses changed.
    bool setMarkers(const QList<TranslationVerseMarker>& markers);
    void resetSpeed();

    [[nodiscard]] const QString& path() const { return _path; }
    [[nodiscard]] PlayerState state() const { return _state; }
    [[nodiscard]] bool isPlaying() const { return _state == PlayerState::playing; }
    [[nodiscard]] bool isPaused() const { return _state == PlayerState::paused; }
    [[nodiscard]] bool isStopped() const { return _state == PlayerState::stopped; }
    [[nodiscard]] qint64 positionMs() const { return _positionMs; }
    [[nodiscard]] qint64 storedDurationMs() const { return std::max<qint64>(_storedDurationMs, 0); }
    /// As the engine measured it, and until then as it is stored. Where the two disagree, as for a
    /// file whose header declares another length than its sound, the length of the sound.
    [[nodiscard]] qint64 durationMs() const;
    /// The position kept within the recording, or only after its start while its length is not
    /// known: a take stored without one still plays from where it is asked to.
    [[nodiscard]] qint64 withinRecording(qint64 positionMs) const;
    [[nodiscard]] double rate() const { return _rate; }
    /// In order of position.
    [[nodiscard]] const QList<TranslationVerseMarker>& markers() const { return _markers; }
    [[nodiscard]] const QList<qint64>& offsets() const { return _offsets; }
    /// The stretch that is playing.
    [[nodiscard]] const std::optional<Stretch>& stretch() const { return _stretch; }
    /// The stretch that a pause interrupted, until something else is played or forgotten.
    [[nodiscard]] const std::optional<Stretch>& pausedStretch() const { return _pausedStretch; }

    /// Plays on from the position, clamped to the recording.
    void play(qint64 fromMs);
    void playStretch(Stretch stretch, qint64 fromMs);
    /// Plays on from the shown position without opening the file again.
    void resume();
    /// Leaves the playhead there, paused.
    void cue(qint64 atMs);
    /// Also lets go of a start that is under way.
    void pause();
    /// Keeps playing or not as before. When stopped, only the shown position moves.
    void seek(qint64 positionMs);
    void cycleSpeed();
    /// Playback runs on past the stretch's end.
    void endStretch();
    /// The stretch still stops at its end, but the playhead stays there.
    void keepPlayheadAtStretchEnd();
    void forgetPausedStretch() { _pausedStretch.reset(); }
    /// Once this has ended, the file may be deleted.
    [[nodiscard]] QCoro::Task<> stop();

signals:
    /// The state, the speed or the measured duration.
    void changed();
    void positionChanged();
    /// The recording played to its end, and shows stopped at its start.
    void completed();
    void failed(orvel::TakeAudioOpenFailure failure);

private:
    /// Made on first use.
    PlaybackAudioEngine& engine();
    void start(qint64 fromMs);
    /// The number of the start that now goes ahead, while its file is looked at.
    [[nodiscard]] quint64 beginStart(qint64 positionMs);
    void finishStretch();
    QCoro::Task<> checkFile(QString path, quint64 generation);
    /// The engine could not play what the start gave it.
    void refuse(quint64 generation);
    QCoro::Task<> watchStart(QCoro::Task<> opening, quint64 generation);
    void fail(TakeAudioOpenFailure failure);
    void setState(PlayerState state);
    void setPosition(qint64 positionMs);
    void onEnginePosition(std::chrono::milliseconds position);
    void onEngineDuration(std::chrono::milliseconds duration);
    QCoro::Task<> measureSound(QString path, std::chrono::milliseconds declared);
    /// The file, or only its sound once that was counted and the header disagrees with it.
    [[nodiscard]] AudioSource source() const;
    void setMeasuredDurationMs(qint64 durationMs);
    void onCompleted();

    PlaybackServices& _services;
    std::unique_ptr<PlaybackAudioEngine> _engine;
    std::unique_ptr<PlaybackOwner> _owner;

    QString _path;
    qint64 _storedDurationMs = 0;
    qint64 _measuredDurationMs = 0;
    /// The file whose sound is being or was counted, once the engine disagreed with the record.
    QString _soundMeasuredFor;
    /// The duration is the length of the sound, which the header does not declare.
    bool _lengthFromSound = false;
    /// The engine holds the file as its header declares it, though the sound is longer or shorter.
    bool _openedShortOfItsSound = false;
    QList<TranslationVerseMarker> _markers;
    QList<qint64> _offsets;

    PlayerState _state = PlayerState::stopped;
    qint64 _positionMs = 0;
    double _rate = 1;
    std::optional<Stretch> _stretch;
    std::optional<Stretch> _pausedStretch;
    /// Counts the starts, so that the end of one that was overtaken changes nothing.
    quint64 _generation = 0;
    bool _starting = false;
    /// Starts whose fence, sent through the event loop behind them, has not come back yet.
    int _unfencedStarts = 0;
    /// The start whose file is being looked at, and whether the engine refused it meanwhile.
    std::optional<quint64> _checkedStart;
    bool _refusedWhileChecked = false;
    qint64 _positionBeforeStart = 0;
};

} // namespace orvel
