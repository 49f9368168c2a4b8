#include "services/key_terms/term_voice_recorder.h"

#include "models/key_terms/key_term_audio_path.h"
#include "platform/audio/microphone.h"
#include "services/playback/playback_services.h"
#include "services/recording/audio_capture.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "utils/uuid.h"

#include <QDir>

namespace orvel {

namespace {

using namespace std::chrono;

/// A microphone that hangs while opening must not hold up a close or a save.
constexpr auto abandonedStartTimeout = 500ms;

QCoro::Task<> discard(std::unique_ptr<AudioCapture> capture) {
    co_await capture->cancel();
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
    connect(_capture.get(), &AudioCapture::interrupted, this, [this](const QString& reason) {
        _brokeOff = true;
        _stopRequested.resolve();
        emit recordingFailed(reason);
    });
}

TermVoiceRecorder::~TermVoiceRecorder() {
    if (_phase == Phase::starting || _phase == Phase::recording) {
        _capture->disconnect(this);
        launch(discard(std::move(_capture)));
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
            emit recordingFailed(QString::fromUtf8(error.what()));
        }
    } catch (const std::exception& error) {
        emit recordingFailed(QString::fromUtf8(error.what()));
    }
    _ended.resolve();
    enter(Phase::idle);
}

QCoro::Task<> TermVoiceRecorder::record() {
    const QDir folder(
        projectKeyTermAudioDirectory(_services.folders.orvelApplicationSupportDirectory()));
    co_await guarded(this, _capture->start(folder.filePath(newUuid() + u".m4a"_s)));
    if (_stopRequested.isSettled()) {
        // Nothing has been said yet, and silence must not replace the note's recording.
        co_await guarded(this, _capture->cancel());
        co_return;
    }
    enter(Phase::recording);
    co_await guarded(this, _stopRequested.task());
    enter(Phase::stopping);
    if (const auto audio = co_await guarded(this, _capture->stop())) {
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
