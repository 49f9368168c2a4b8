#pragma once

#include "services/recorder/recorder_options.h"
#include "services/recorder/segment_waveforms.h"
#include "services/recorder/take_timeline.h"
#include "services/recording/audio_editor_service.h"

namespace orvel {

/// Something that the recorder has to tell the user.
struct RecorderNotice {
    enum class Kind {
        startFailed,
        recordingFailed,
        saveFailed,
        playbackFailed,
        copied,
        /// An edit was refused because the take is being rewritten.
        takeBusy,
    };

    Kind kind{};
    /// Why a recording failed, in the words of what failed.
    QString reason{};
    /// Set when the microphone is why, which the user is told in words of their own language.
    std::optional<MicrophoneException::Reason> microphone{};
    /// Set when the recording's file could not be written, which the user is told in their words.
    std::optional<CaptureFailure> capture{};

    bool operator==(const RecorderNotice&) const = default;
};

/// What the user has picked on the chip strips.
struct ChipSelection {
    /// The verse, or else the term mark, that is offered for removal.
    std::optional<int> verse{};
    std::optional<TakeTermMark> termMark{};
};

/// The open take: the state that the parts of the recorder share, and what follows from it.
class RecorderSession final : public QObject {
    Q_OBJECT

public:
    using Duration = std::chrono::microseconds;

    /// What has the take to itself. Only one can at a time.
    enum class Activity { none, loading, editingAudio, sending, ended };

    RecorderSession(const RecordingServices& services, RecorderOptions options);

    /// Starts, loads or resumes the engine's session. Throws what the engine throws.
    [[nodiscard]] QCoro::Task<> open();

    [[nodiscard]] const RecorderOptions& options() const { return _options; }
    [[nodiscard]] AudioEditorService& editor() { return _editor; }
    [[nodiscard]] const AudioEditorService& editor() const { return _editor; }
    [[nodiscard]] SegmentWaveforms& waveforms() { return _waveforms; }
    [[nodiscard]] const SegmentWaveforms& waveforms() const { return _waveforms; }

    [[nodiscard]] const TakeTimeline& timeline() const { return _timeline; }
    void changeTimeline(const std::function<void(TakeTimeline&)>& change);

    [[nodiscard]] const ChipSelection& chipSelection() const { return _chipSelection; }
    void selectChip(ChipSelection selection);
    void dropChipSelection() { selectChip({}); }
    /// The first verse of a range that is being built on the chip strip.
    [[nodiscard]] std::optional<int> verseRangeAnchor() const { return _verseRangeAnchor; }
    void setVerseRangeAnchor(std::optional<int> verse);

    [[nodiscard]] Activity activity() const { return _activity; }
    void setActivity(Activity activity);
    /// Ends when the present activity does.
    [[nodiscard]] QCoro::Task<> activityEnded() const { return _activityEnded.task(); }
    [[nodiscard]] bool isIdle() const { return _activity == Activity::none; }
    [[nodiscard]] bool isLoading() const { return _activity == Activity::loading; }
    [[nodiscard]] bool takeRewriteInFlight() const { return !isIdle() && !isLoading(); }
    /// Whether the lanes of markers and marks must stay as they are, which the user is then told.
    [[nodiscard]] bool refusesLaneEdit();

    [[nodiscard]] bool isEditMode() const { return _options.filePath.has_value(); }
    [[nodiscard]] bool hasAudio() const { return totalDuration() > Duration::zero(); }
    [[nodiscard]] bool hasContent() const { return hasAudio() || _editor.isRecording(); }
    /// The microphone is in use, or is being opened for an insert.
    [[nodiscard]] bool isCapturing() const { return _editor.isRecording() || _timeline.insert; }
    [[nodiscard]] bool audioChanged() const;
    [[nodiscard]] bool isDirty() const;
    /// The audio shape of an edited take as it was opened.
    [[nodiscard]] QStringList editAudioBaseline() const;

    [[nodiscard]] Duration totalDuration() const { return _editor.totalDuration(); }
    /// With what has been recorded since the microphone was opened.
    [[nodiscard]] Duration displayDuration() const;
    [[nodiscard]] Duration playbackPosition() const { return _playbackPosition; }
    [[nodiscard]] bool hasPausedPlayhead() const;
    /// Where a new mark goes. While an insert runs, it counts from the start of the insert.
    [[nodiscard]] qint64 currentStampMs() const;
    /// Where the cursor goes for a mark, which may lie beyond either end of the take.
    [[nodiscard]] Duration cursorPositionFor(qint64 markMs) const;
    [[nodiscard]] bool isCursorOn(qint64 markMs) const;

signals:
    /// Anything but the playback position and the live samples, which have signals of their own.
    void changed();
    void playbackPositionChanged();
    /// The timeline should scroll so that the position shows.
    void revealRequested(std::chrono::microseconds position);
    void noticed(const orvel::RecorderNotice& notice);

private:
    [[nodiscard]] QCoro::Task<> resume(PendingTake take);
    [[nodiscard]] QCoro::Task<> loadStoredTake();
    void report(const EditorError& error);

    const RecorderOptions _options;
    /// Those of the options, as the timeline holds them.
    const TermAnnotations _initialTerms;
    AudioEditorService _editor;
    SegmentWaveforms _waveforms;
    TakeTimeline _timeline;
    ChipSelection _chipSelection;
    std::optional<int> _verseRangeAnchor;
    Activity _activity;
    Promise<> _activityEnded;
    Duration _playbackPosition{};
    std::optional<QStringList> _editAudioBaseline;
};

} // namespace orvel
