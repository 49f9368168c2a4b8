#pragma once

#include "platform/audio/ffmpeg.h"
#include "platform/audio/microphone.h"
#include "services/recording/recording_failure.h"
#include "utils/turn_queue.h"

#include <QObject>

#include <chrono>
#include <memory>
#include <optional>

namespace orvel {

class AudioDevices;
class ChildProcess;
class Microphone;

/// A finished recording.
struct CapturedAudio {
    QString path;
    /// Of the recorded sound alone.
    std::chrono::microseconds duration{};
    /// The silence that the encoder put before the sound, where players do not skip it.
    std::chrono::microseconds leadIn{};
};

/// Records the microphone into a file of the take format that stays playable, up to its last
/// half second, whenever the application or FFmpeg dies.
///
/// Operations run one after the other in the order of the calls, and do nothing when they do not
/// apply. Destruction finishes a running file and keeps it.
class AudioCapture final : public QObject {
    Q_OBJECT

public:
    /// The length of the silence at the start of a file that is still being recorded.
    static const std::chrono::microseconds encoderLeadIn;

    AudioCapture(AudioDevices& devices, Ffmpeg ffmpeg);
    ~AudioCapture() override;

    /// From `start` until `stop` or `cancel`, also while paused or interrupted.
    [[nodiscard]] bool isActive() const { return _encoder != nullptr; }
    [[nodiscard]] bool isPaused() const { return _paused; }
    [[nodiscard]] const QString& filePath() const { return _filePath; }
    [[nodiscard]] std::chrono::microseconds capturedDuration() const;
    /// The last level that was sampled, in dBFS.
    [[nodiscard]] double currentAmplitude() const { return _lastLevel; }

    /// Makes the file's folder if need be. Throws a `std::exception` that says why not; a
    /// `MicrophoneException` when it is the microphone.
    [[nodiscard]] QCoro::Task<> start(QString path);
    /// Lets go of the microphone; `resume` goes on in the same file, and throws as `start` does.
    [[nodiscard]] QCoro::Task<> pause();
    [[nodiscard]] QCoro::Task<> resume();

    /// Leaves an ordinary M4A file. None, and no file, when nothing was captured.
    [[nodiscard]] QCoro::Task<std::optional<CapturedAudio>> stop();
    /// As `stop`, but quicker: the file stays as it was written, with its lead-in.
    [[nodiscard]] QCoro::Task<std::optional<CapturedAudio>> stopAsSegment();
    /// Stops and deletes the file.
    [[nodiscard]] QCoro::Task<> cancel();

signals:
    /// The peak, in dBFS, of exactly 100 ms of captured sound; so counting these tells the time.
    void levelSampled(double dbfs);
    /// The microphone or FFmpeg failed, and nothing more is captured. `stop` keeps what there is.
    /// Sent once per file, perhaps only during `stop`. The failure's `microphone` or `capture`
    /// says which failed; its `reason` is the failing part's own words.
    void interrupted(const orvel::RecordingFailure& failure);

private:
    void consume(const QList<qint16>& samples);
    void interrupt(const RecordingFailure& failure);
    [[nodiscard]] RecordingFailure encoderFailure(const FfmpegResult& result) const;
    [[nodiscard]] QCoro::Task<> watchEncoder(QCoro::Task<ProcessResult> ending, quint64 file);
    [[nodiscard]] QCoro::Task<> stopMicrophone();
    [[nodiscard]] QCoro::Task<> syncSoFar();
    [[nodiscard]] QCoro::Task<std::optional<CapturedAudio>> finishFile();

    Ffmpeg _ffmpeg;
    std::unique_ptr<Microphone> _microphone;
    std::unique_ptr<ChildProcess> _encoder;
    TurnQueue _operations;

    QString _filePath;
    quint64 _fileCount = 0;
    bool _paused = false;
    bool _interrupted = false;
    bool _syncing = false;
    qint64 _sampleCount = 0;
    int _windowPeak = 0;
    double _lastLevel;
};

} // namespace orvel
