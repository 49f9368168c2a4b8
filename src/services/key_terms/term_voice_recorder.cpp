#include "services/key_terms/term_voice_recorder.h"

#include "models/key_terms/key_term_audio_path.h"
#include "platform/audio/microphone.h"
#include "services/playback/playback_services.h"
#include "services/recording/audio_capture.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "utils/uuid.h"

#include <QDir>
#include <QFile>
#include <QThread>

namespace orvel {

namespace {

using namespace std::chrono;

/// A microphone that hangs while opening must not hold up a close or a save.
constexpr auto abandonedStartTimeout = 500ms;

using Finishing = Promise<std::optional<CapturedAudio>>;

/// Lets the file be finished apart from the recorder, which may go meanwhile.
QCoro::Task<> finishInto(QCoro::Task<std::optional<CapturedAudio>> stopping, Finishing finishing) {
    try {
        finishing.resolve(co_await std::move(stopping));
    } catch (...) {
        finishing.reject(std::current_exception());
    }
}

/// Deletes the file once no stop that is under way can write it any more.
QCoro::Task<> deleteWhenFinished(QString path, std::optional<Finishing> finishing) {
    try {
        if (finishing) {
            co_await finishing->task();
        }
    } catch (...) {
        // However the stop ended, even with the application, it may have left the file.
    }
    QFile::remove(path);
}

QCoro::Task<> discard(std::unique_ptr<AudioCapture> capture, QString path,
                      std::optional<Finishing> finishing) {
    co_await capture->cancel();
    co_await deleteWhenFinished(std::move(path), std::move(finishing));
}

} // namespace

TermVoiceRecorder::TermVoiceRecorder(RecordingServices services)
    : _services(std::move(services)),
      _capture(std::make_unique<AudioCapture>(_services.devices, _services.ffmpeg)) {
    connect(_capture.get(), &AudioCapture::levelSampled, this, [this] {
        const auto elapsed = duration_cast<seconds>(_capture->capturedDuration());
        if (std::exchange(_elapsed, elapsed) != elapsed) {
            emit changed();
        }
    });
    connect(_capture.get(), &AudioCapture::interrupted, this,
            [this](const RecordingFailure& failure) {
                _brokeOff = true;
                _stopRequested.resolve();
                emit recordingFailed(failure);
            });
}

TermVoiceRecorder::~TermVoiceRecorder() {
    if (isIdle()) {
        return;
    }
    // Neither the note nor a draft can name the file any more.
    _capture->disconnect(this);
    if (QThread::currentThread()->loopLevel() == 0) {
        // As the application ends no flow resumes, so the capture finishes its file at once.
        _capture.reset();
        QFile::remove(_path);
        // A stop under way would write the file again, should the loop turn once more.
        if (_finishing) {
            launch(deleteWhenFinished(_path, _finishing));
        }
    } else {
        launch(discard(std::move(_capture), _path, _finishing));
    }
}

void TermVoiceRecorder::start(RecordTarget target) {
    if (!isIdle()) {
        return;
    }
    _target = target;
    _elapsed = {};
    _brokeOff = false;
    _stopRequested = {};
    _ended = {};
    _finishing.reset();
    launch(run());
}

QCoro::Task<> TermVoiceRecorder::stop() {
    if (isIdle()) {
        co_return;
    }
    _stopRequested.resolve();
    if (_phase != Phase::starting) {
        enter(Phase::stopping);
        co_await _ended.task();
        co_return;
    }
    try {
        co_await withTimeout(_ended.task(), abandonedStartTimeout);
    } catch (const TimeoutError&) {
        // The start gives up by itself when it resumes.
    }
}

QCoro::Task<> TermVoiceRecorder::run() {
    enter(Phase::starting);
    _services.playback.coordinator().interruptActiveOwner();
    try {
        co_await guarded(this, record());
    } catch (const MicrophoneException& error) {
        if (error.reason() == MicrophoneException::Reason::notPermitted) {
            emit microphoneDenied();
        } else {
            emit recordingFailed(RecordingFailure::of(error));
        }
    } catch (const std::exception& error) {
        emit recordingFailed(RecordingFailure::of(error));
    }
    _ended.resolve();
    enter(Phase::idle);
}

QCoro::Task<> TermVoiceRecorder::record() {
    const QDir folder(
        projectKeyTermAudioDirectory(_services.folders.orvelApplicationSupportDirectory()));
    _path = folder.filePath(newUuid() + u".m4a"_s);
    co_await guarded(this, _capture->start(_path));
    if (_stopRequested.isSettled()) {
        // Nothing has been said yet, and silence must not replace the note's recording.
        co_await guarded(this, _capture->cancel());
        co_return;
    }
    enter(Phase::recording);
    co_await guarded(this, _stopRequested.task());
    enter(Phase::stopping);
    launch(finishInto(_capture->stop(), _finishing.emplace()));
    if (const auto audio = co_await guarded(this, _finishing->task())) {
        emit recorded(_target, audio->path, duration_cast<milliseconds>(audio->duration).count());
    } else if (!_brokeOff) {
        emit recordingLost();
    }
}

void TermVoiceRecorder::enter(Phase phase) {
    if (std::exchange(_phase, phase) != phase) {
        emit changed();
    }
}

} // namespace orvel
