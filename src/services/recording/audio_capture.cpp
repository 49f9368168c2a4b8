#include "services/recording/audio_capture.h"

#include "models/recording/take_format.h"
#include "platform/audio/audio_devices.h"
#include "platform/audio/microphone.h"
#include "services/recording/audio_probe.h"
#include "services/recording/take_encoding.h"
#include "utils/async.h"
#include "utils/child_process.h"
#include "utils/files.h"
#include "utils/literals.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStorageInfo>
#include <QThread>

#include <cmath>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcCapture, "orvel.capture")

using namespace std::chrono_literals;
using std::chrono::microseconds;

constexpr qint64 samplesPerLevel = takeSampleRate / 10;
/// What has not reached the disk is lost when the battery runs out.
constexpr qint64 samplesPerSync = takeSampleRate / 2;
constexpr double silenceDbfs = -160;
/// A crash loses the fragment that is being filled.
constexpr microseconds fragmentLength = 400ms;
constexpr auto finishTimeout = 5s;
constexpr auto microphoneStopTimeout = 500ms;

/// Fragmented MP4, flushed as it grows: an ordinary M4A is unreadable until it has been closed.
QStringList encoderArguments(const QString& path) {
    return QStringList{u"-probesize"_s, u"32"_s} + takePcmArguments() +
           QStringList{u"-i"_s, u"pipe:0"_s} + takeEncoderArguments() +
           QStringList{u"-movflags"_s,      u"empty_moov+default_base_moof"_s,
                       u"-frag_duration"_s, QString::number(fragmentLength.count()),
                       u"-flush_packets"_s, u"1"_s} +
           m4aOutputArguments(path);
}

/// FFmpeg tells of a full storage in the system's words, which may be in the user's language: what
/// the storage has left tells it too.
bool storageTookNoMore(const FfmpegResult& result, const QString& folder) {
    constexpr qint64 leastRoomToGoOn = 1024 * 1024;
    if (result.log.contains("No space left on device"_L1) ||
        result.log.contains("File too large"_L1)) {
        return true;
    }
    const QStorageInfo storage(folder);
    return storage.isValid() && storage.bytesAvailable() < leastRoomToGoOn;
}

double dbfsOfPeak(int peak) {
    return peak == 0 ? silenceDbfs : 20 * std::log10(peak / 32'768.0);
}

QCoro::Task<FfmpegResult> finishEncoder(std::unique_ptr<ChildProcess> encoder, QString path) {
    encoder->closeInput();
    // On a busy computer it may be far behind. While its file grows, it is saving the user's words.
    for (qint64 written = -1; QFileInfo(path).size() > written;) {
        written = QFileInfo(path).size();
        try {
            co_return FfmpegResult::of(co_await withTimeout(encoder->finished(), finishTimeout));
        } catch (const TimeoutError&) {
            qCWarning(lcCapture) << "The encoder is slow to finish";
        }
    }
    encoder->kill();
    co_return FfmpegResult::of(co_await encoder->finished());
}

/// As `finishEncoder`, for when the event loop will not turn again.
void finishEncoderNow(ChildProcess& encoder, const QString& path) {
    for (qint64 written = -1; QFileInfo(path).size() > written;) {
        written = QFileInfo(path).size();
        if (encoder.finishWithoutEventLoop(finishTimeout)) {
            return;
        }
        qCWarning(lcCapture) << "The encoder is slow to finish";
    }
}

/// How much of the captured sound reached the file of an encoder that failed.
QCoro::Task<microseconds> survivingDuration(Ffmpeg ffmpeg, QString path, microseconds captured) {
    // A segment without a file would make every later merge of the take fail.
    if (QFileInfo(path).size() == 0) {
        co_return 0us;
    }
    try {
        const auto file = co_await probeAudio(ffmpeg, path);
        co_return file ? std::min(captured, file->duration - AudioCapture::encoderLeadIn) : 0us;
    } catch (const FfmpegUnavailable&) {
        co_return captured;
    }
}

QCoro::Task<> makeDurable(QString path) {
    try {
        co_await offThread([path] {
            // An encoder that is slow to start has not made its file yet.
            if (QFile::exists(path)) {
                syncFile(path);
            }
        });
    } catch (const FileError& error) {
        qCWarning(lcCapture) << error.what();
    }
}

/// Repacks the audio without encoding it again. Failing that, the fragmented file plays too.
QCoro::Task<CapturedAudio> asOrdinaryM4a(Ffmpeg ffmpeg, CapturedAudio audio) {
    const QStringList arguments = QStringList{u"-itsoffset"_s, secondsArgument(-audio.leadIn)} +
                                  Ffmpeg::inputArguments(audio.path) +
                                  QStringList{u"-c"_s, u"copy"_s};
    try {
        co_await writeM4a(ffmpeg, arguments, audio.path, audio.duration);
        audio.leadIn = 0us;
    } catch (const std::exception& error) {
        qCWarning(lcCapture) << "The recording stays fragmented:" << error.what();
    }
    co_return audio;
}

} // namespace

const microseconds AudioCapture::encoderLeadIn = aacFrameDuration;

AudioCapture::AudioCapture(AudioDevices& devices, Ffmpeg ffmpeg)
    : _ffmpeg(std::move(ffmpeg)), _microphone(devices.createMicrophone()), _lastLevel(silenceDbfs) {
    connect(_microphone.get(), &Microphone::samplesCaptured, this, &AudioCapture::consume);
    connect(_microphone.get(), &Microphone::failed, this, [this](const QString& reason) {
        interrupt({.reason = reason, .microphone = MicrophoneException::Reason::stopped});
    });
}

AudioCapture::~AudioCapture() {
    if (!_encoder) {
        return;
    }
    // As the application ends, no turn of the event loop is left to resume a flow that waits for
    // the encoder, and what is still queued for it would never reach the file.
    if (QThread::currentThread()->loopLevel() == 0) {
        finishEncoderNow(*_encoder, _filePath);
        _encoder.reset();
    } else {
        launch(finishEncoder(std::move(_encoder), _filePath));
    }
}

microseconds AudioCapture::capturedDuration() const {
    return durationOfSamples(_sampleCount);
}

QCoro::Task<> AudioCapture::start(QString path) {
    const auto turn = co_await guarded(this, _operations.next());
    if (isActive()) {
        co_return;
    }
    ensureFolder(QFileInfo(path).absolutePath());
    _encoder = co_await guarded(this, _ffmpeg.start(encoderArguments(path)));
    _filePath = path;
    _paused = _interrupted = false;
    _sampleCount = _windowPeak = 0;
    _lastLevel = silenceDbfs;

    std::exception_ptr failure;
    try {
        co_await guarded(this, _microphone->start(takeSampleRate));
        launch(watchEncoder(_encoder->finished(), ++_fileCount));
        co_return;
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    _encoder->kill();
    co_await guarded(this, finishEncoder(std::move(_encoder), _filePath));
    QFile::remove(std::exchange(_filePath, {}));
    std::rethrow_exception(failure);
}

QCoro::Task<> AudioCapture::pause() {
    const auto turn = co_await guarded(this, _operations.next());
    if (isActive() && !_paused) {
        co_await guarded(this, stopMicrophone());
        _paused = true;
    }
}

QCoro::Task<> AudioCapture::resume() {
    const auto turn = co_await guarded(this, _operations.next());
    if (isActive() && _paused && !_interrupted) {
        co_await guarded(this, _microphone->start(takeSampleRate));
        _paused = false;
    }
}

QCoro::Task<std::optional<CapturedAudio>> AudioCapture::stop() {
    const auto audio = co_await guarded(this, stopAsSegment());
    if (!audio) {
        co_return std::nullopt;
    }
    co_return co_await asOrdinaryM4a(_ffmpeg, *audio);
}

QCoro::Task<std::optional<CapturedAudio>> AudioCapture::stopAsSegment() {
    const auto turn = co_await guarded(this, _operations.next());
    if (!isActive()) {
        co_return std::nullopt;
    }
    co_await guarded(this, stopMicrophone());
    co_return co_await finishFile();
}

QCoro::Task<> AudioCapture::cancel() {
    const auto turn = co_await guarded(this, _operations.next());
    if (!isActive()) {
        co_return;
    }
    const QString path = std::exchange(_filePath, {});
    _paused = false;
    _encoder->kill();
    auto ending = finishEncoder(std::move(_encoder), path);
    auto stopping = stopMicrophone();
    co_await ending;
    QFile::remove(path);
    co_await stopping;
}

void AudioCapture::consume(const QList<qint16>& samples) {
    if (!_encoder || _interrupted) {
        return;
    }
    _encoder->write(QByteArrayView(reinterpret_cast<const char*>(samples.constData()),
                                   samples.size() * qsizetype{sizeof(qint16)}));
    for (const int sample : samples) {
        _windowPeak = std::max(_windowPeak, std::abs(sample));
        if (++_sampleCount % samplesPerLevel == 0) {
            _lastLevel = dbfsOfPeak(std::exchange(_windowPeak, 0));
            emit levelSampled(_lastLevel);
        }
        if (_sampleCount % samplesPerSync == 0 && !_syncing) {
            launch(syncSoFar());
        }
    }
}

void AudioCapture::interrupt(const RecordingFailure& failure) {
    if (!_filePath.isEmpty() && !std::exchange(_interrupted, true)) {
        qCWarning(lcCapture) << "The recording broke off:" << failure.reason;
        launch(stopMicrophone());
        emit interrupted(failure);
    }
}

RecordingFailure AudioCapture::encoderFailure(const FfmpegResult& result) const {
    return {.reason = result.reason(),
            .capture = storageTookNoMore(result, QFileInfo(_filePath).absolutePath())
                           ? CaptureFailure::storageFull
                           : CaptureFailure::encoderStopped};
}

QCoro::Task<> AudioCapture::watchEncoder(QCoro::Task<ProcessResult> ending, quint64 file) {
    const auto result = co_await guarded(this, std::move(ending));
    if (_encoder && file == _fileCount) {
        interrupt(encoderFailure(FfmpegResult::of(result)));
    }
}

QCoro::Task<> AudioCapture::syncSoFar() {
    // On a busy computer the encoder may not have made its file yet.
    if (!QFileInfo::exists(_filePath)) {
        co_return;
    }
    _syncing = true;
    co_await guarded(this, makeDurable(_filePath));
    _syncing = false;
}

QCoro::Task<> AudioCapture::stopMicrophone() {
    try {
        co_await withTimeout(_microphone->stop(), microphoneStopTimeout);
    } catch (const TimeoutError&) {
        qCWarning(lcCapture) << "The microphone is slow to stop";
    }
}

QCoro::Task<std::optional<CapturedAudio>> AudioCapture::finishFile() {
    const auto result = co_await guarded(this, finishEncoder(std::move(_encoder), _filePath));
    CapturedAudio audio{.path = _filePath, .duration = capturedDuration(), .leadIn = encoderLeadIn};
    // FFmpeg may log that it could not write the end of the file, and still exit with success.
    if (_sampleCount > 0 && !(result.succeeded && result.log.isEmpty())) {
        const auto surviving =
            co_await guarded(this, survivingDuration(_ffmpeg, audio.path, audio.duration));
        if (std::exchange(audio.duration, surviving) > surviving) {
            interrupt(encoderFailure(result));
        }
    } else if (_sampleCount > 0 && QFileInfo(audio.path).size() == 0) {
        // FFmpeg writes on into a file that was deleted or moved away, and took the sound with it;
        // an empty file put in its place would make every later merge of the take fail.
        audio.duration = 0us;
        interrupt({.reason = u"The recording's file was removed while it was being written"_s,
                   .capture = CaptureFailure::fileRemoved});
    }
    _filePath.clear();
    _paused = false;

    if (audio.duration < aacFrameDuration) {
        QFile::remove(audio.path);
        co_return std::nullopt;
    }
    co_await makeDurable(audio.path);
    co_return audio;
}

} // namespace orvel
