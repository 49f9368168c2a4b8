#pragma once

#include "services/key_terms/term_form.h"
#include "services/recording/audio_capture.h"
#include "services/recording/recording_failure.h"
#include "services/recording/recording_services.h"
#include "utils/promise.h"

#include <QObject>

#include <memory>
#include <optional>

namespace orvel {

/// Records a term's rendering or remark, one at a time, into the folder of key term audio.
/// Destruction discards a recording that is not yet the listener's, and its file, also one that is
/// being finished.
class TermVoiceRecorder final : public QObject {
    Q_OBJECT

public:
    enum class Phase { idle, starting, recording, stopping };

    explicit TermVoiceRecorder(RecordingServices services);
    ~TermVoiceRecorder() override;

    [[nodiscard]] bool isIdle() const { return _phase == Phase::idle; }
    [[nodiscard]] bool isRecording() const { return _phase == Phase::recording; }
    [[nodiscard]] bool isRecording(RecordTarget target) const {
        return isRecording() && _target == target;
    }
    /// Whether the microphone is being opened, or the file finished, for this note.
    [[nodiscard]] bool isWaiting(RecordTarget target) const {
        return !isIdle() && !isRecording() && _target == target;
    }
    [[nodiscard]] std::chrono::seconds elapsed() const { return _elapsed; }

    /// Does nothing unless it is idle.
    void start(RecordTarget target);
    /// Keeps what was recorded, and gives up a start. Ends once the recorder is idle.
    QCoro::Task<> stop();

signals:
    /// The phase or the elapsed time.
    void changed();
    /// The file is now the listener's.
    void recorded(orvel::RecordTarget target, const QString& path, qint64 durationMs);
    void microphoneDenied();
    void recordingFailed(const orvel::RecordingFailure& failure);
    /// A recording ended without any sound.
    void recordingLost();

private:
    [[nodiscard]] QCoro::Task<> run();
    [[nodiscard]] QCoro::Task<> record();
    void enter(Phase phase);

    RecordingServices _services;
    std::unique_ptr<AudioCapture> _capture;
    Phase _phase = Phase::idle;
    RecordTarget _target = RecordTarget::translation;
    /// The file of the latest recording.
    QString _path;
    std::chrono::seconds _elapsed{};
    bool _brokeOff = false;
    Promise<> _stopRequested;
    Promise<> _ended;
    /// Once the capture is finishing the file: its outcome, which outlives the recorder.
    std::optional<Promise<std::optional<CapturedAudio>>> _finishing;
};

} // namespace orvel
