#pragma once

#include "models/key_terms/take_term_mark.h"
#include "models/recording/edit_list.h"
#include "models/takes/translation_verse_marker.h"
#include "services/recording/audio_capture.h"
#include "services/recording/editor_state.h"
#include "services/recording/recording_services.h"
#include "services/recording/take_preview.h"
#include "services/recording/take_rendering.h"

#include <QHash>

namespace orvel {

/// The take engine: one recording session, from its first segment to the merged file.
///
/// Whatever touches the microphone or the session's files runs in the order of the calls. Signals
/// are sent directly, the segments before the state, so both have arrived when an operation ends.
/// While it has a session, the folder counts among the open sessions of `RecordingServices`.
/// Destruction finishes a running file and keeps the folder.
class AudioEditorService final : public QObject {
    Q_OBJECT

public:
    using Duration = std::chrono::microseconds;

    explicit AudioEditorService(RecordingServices services, QObject* parent = nullptr);

    [[nodiscard]] EditorState state() const;
    /// Deleted segments included.
    [[nodiscard]] const QList<AudioSegment>& segments() const { return _edits.segments(); }
    [[nodiscard]] Duration totalDuration() const;
    /// Empty before there is a session.
    [[nodiscard]] const QString& sessionDirectory() const { return _sessionDirectory; }
    [[nodiscard]] bool isRecording() const { return _running.has_value(); }
    [[nodiscard]] std::optional<QString> recordingFilePath() const;
    [[nodiscard]] bool isPlaying() const { return _preview.player().isPlaying(); }
    [[nodiscard]] bool isPlaybackPaused() const { return _preview.player().isPaused(); }
    /// The length of what the last insert recording or paste placed; none when it placed nothing.
    [[nodiscard]] std::optional<Duration> lastInsertDuration() const { return _lastInsertDuration; }

    /// A loaded take is still being measured, and cannot be edited yet.
    [[nodiscard]] bool isDurationSettling() const;
    /// Fails when the loaded take holds no audio that can be read: nothing recorded beside it could
    /// ever be sent.
    [[nodiscard]] QCoro::Task<> durationSettled() const;
    /// `initSession` leaves the segments alone until this is settled, and then begins a new session
    /// even where a recording began this one.
    void setPendingSendBarrier(Promise<> barrier) {
        _pendingSendBarrier = std::move(barrier);
        _isUnaskedSession = false;
    }

    // Whatever fails throws a `std::exception` that says why: a `RecordingException` for the
    // engine's own failures, else that of the device or the program that failed. Only failures
    // that no call is waiting for come on `errorOccurred`.

    /// A session for a new take; one that a recording or a paste began before it was asked for,
    /// and that no send has taken, is kept as it is.
    [[nodiscard]] QCoro::Task<> initSession(QString packId);
    /// Edits a copy. With a known duration the take is published before it has been measured.
    [[nodiscard]] QCoro::Task<> loadExistingRecording(QString path,
                                                      std::optional<Duration> duration = {});
    [[nodiscard]] QCoro::Task<> restoreSession(QList<AudioSegment> segments,
                                               QString sessionDirectory);

    /// Records a new segment for the end of the take.
    [[nodiscard]] QCoro::Task<> startRecording();
    /// As `startRecording`, but only when paused.
    [[nodiscard]] QCoro::Task<> resumeRecording();
    [[nodiscard]] QCoro::Task<> pauseRecording();
    /// False when it did not start because a recording runs or the take is still being measured.
    [[nodiscard]] QCoro::Task<bool> startInsertRecordingAtPosition(Duration position);
    /// Also to be called for an insert that was interrupted, to learn its `lastInsertDuration`.
    [[nodiscard]] QCoro::Task<> stopInsertRecordingAtPosition();
    /// Throws the whole session away, folder and all.
    [[nodiscard]] QCoro::Task<> cancelRecording();

    /// What was removed, on the timeline before the cut.
    std::optional<TimeRange> cutSelection(Duration start, Duration end);
    /// A new file in the session with just the audio that `cutSelection` would remove; none when
    /// that is nothing.
    [[nodiscard]] QCoro::Task<std::optional<QString>> extractAudioRange(Duration start,
                                                                        Duration end);
    [[nodiscard]] QCoro::Task<> insertAudioFileAtPosition(QString path, Duration position);

    [[nodiscard]] QCoro::Task<> playAll() { return playFromPosition({}); }
    [[nodiscard]] QCoro::Task<> playFromPosition(Duration position);
    [[nodiscard]] QCoro::Task<> playPortion(Duration start, Duration end);
    [[nodiscard]] QCoro::Task<> pausePlayback() { return _preview.player().pause(); }
    [[nodiscard]] QCoro::Task<> stopPlayback() { return _preview.stop(); }
    [[nodiscard]] QCoro::Task<> setPlaybackRate(double rate);

    /// Ends any recording and gives the merged take's path; none once the session was cancelled. A
    /// take that has not changed since its last merge is not merged again, and a call while a
    /// merge runs shares its result.
    [[nodiscard]] QCoro::Task<std::optional<QString>> stopRecording();
    [[nodiscard]] QList<TranslationVerseMarker>
    remapMarkersToMergedTimeline(QList<TranslationVerseMarker> markers) const;
    [[nodiscard]] QList<TakeTermMark>
    remapTermMarksToMergedTimeline(QList<TakeTermMark> marks) const;
    /// A waveform of the active segments as it stands after the merge, which evens out the
    /// loudness of what was newly recorded.
    [[nodiscard]] QList<double> remapWaveformToMergedLevels(QList<double> waveform) const;

signals:
    void stateChanged(const orvel::EditorState& state);
    void segmentsChanged(const QList<orvel::AudioSegment>& segments);
    /// In dBFS, for exactly every 100 ms of recorded sound.
    void amplitudeChanged(double dbfs);
    void playbackPositionChanged(std::chrono::microseconds position);
    void portionEnded();
    void playbackCompleted();
    /// A failure of the microphone, the encoder or the preview while they run.
    /// `recordingInterrupted` comes while the engine still counts as recording; it then ends the
    /// recording itself, as a pause or the stop of an insert would.
    void errorOccurred(const orvel::EditorError& error);

private:
    struct RunningCapture {
        QString segmentId;
        QString filePath;
        /// None for the end of the take.
        std::optional<Duration> insertPosition;
        bool isFinishing = false;
    };

    void openSession(QString directory, EditList edits);
    void openNewSession(const QString& prefix);
    /// For work that comes before any session was asked for.
    void openUnaskedSession();
    [[nodiscard]] QString numberedFile(QLatin1StringView prefix, int number) const;
    [[nodiscard]] QCoro::Task<> settleDuration(Promise<> settled, QString path);

    [[nodiscard]] QCoro::Task<bool> beginCapture(std::optional<Duration> insertPosition);
    [[nodiscard]] QCoro::Task<> finishCapture();
    void onCaptureInterrupted(const RecordingFailure& failure);
    [[nodiscard]] QCoro::Task<> merge(Promise<std::optional<QString>> result);
    [[nodiscard]] QCoro::Task<std::optional<QString>> mergedPath();

    void place(AudioSegment segment, std::optional<Duration> insertPosition);
    void announceEdit();
    void announceState();
    void report(EditorError::Kind kind, const RecordingFailure& failure = {});

    RecordingServices _services;
    AudioCapture _capture;
    TakePreview _preview;
    TurnQueue _operations;

    QString _sessionDirectory;
    OpenSessions::Hold _sessionHold;
    /// Counts the sessions that were asked for, so that work for an earlier one is dropped.
    quint64 _session = 0;
    int _lastFileNumber = 0;
    EditList _edits;
    bool _paused = false;
    bool _cancelled = false;
    std::optional<RunningCapture> _running;
    bool _insertAwaitsStop = false;
    /// The session was begun by a recording or a paste, not by `initSession`.
    bool _isUnaskedSession = false;
    std::optional<Duration> _lastInsertDuration;
    /// For each extracted file, its stretches that come from a saved take.
    QHash<QString, QList<TimeRange>> _savedRangesOfExtracts;

    std::optional<MergedTake> _merged;
    std::optional<Promise<std::optional<QString>>> _merging;
    std::optional<Promise<>> _settling;
    std::optional<Promise<>> _pendingSendBarrier;
};

} // namespace orvel
