/*
 * Wires the recorder's parts around one session, opens it, and carries out two ways of leaving it:
 * discarding the take and quitting the application. These paths share the session's activity: a
 * discard sets it to ended, and the others read it again after waiting to learn whether there is
 * still work to do. A quit tries an autosave first, falls back on the session marker, and passes
 * the outcome to the quit barrier.
 */
#include "services/recorder/recorder_controller.h"

#include "providers/orvel_app_state.h"
#include "services/playback/playback_services.h"
#include "services/system/desktop_quit_barrier.h"
#include "services/system/screen_wake_service.h"
#include "utils/async.h"

#include <QLoggingCategory>
#include <QPointer>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcRecorder, "orvel.recorder")

using namespace std::chrono_literals;
using Activity = RecorderSession::Activity;

/// After an autosave that did not work, the marker gets this long.
constexpr auto lastMarkerWriteTimeout = 5s;

} // namespace

// The parts hold references to one another, so they rely on the order in which the header declares
// them: the session and microphone come before the marker, and the marker before the gestures and
// the delivery.
RecorderController::RecorderController(RecorderServices services, RecorderOptions options,
                                       RecorderHost host)
    : _services(services),
      _host(std::move(host)),
      _session(services.recording, std::move(options)),
      _microphone(_session),
      _playback(_session, services.recording.playback.coordinator()),
      _clipboard(_session),
      _verses(_session, _playback),
      _terms(_session, _playback, _host),
      _marker(_session, _microphone, services.recording, services.state),
      _gestures(_session, _marker),
      _delivery({_session, _microphone, _terms, _marker}, _host, services.state) {
    services.screenWake.hold(this, true);
    if (_host.onDirtyChanged) {
        // Queued, so the host hears of a change only after the code that made it has returned to
        // the event loop.
        connect(&_session, &RecorderSession::changed, this, &RecorderController::reportDirty,
                Qt::QueuedConnection);
    }
    if (_host.onMicActiveChanged) {
        connect(&_playback, &RecorderPlayback::micActiveChanged, this, _host.onMicActiveChanged);
    }
    launch(open());
}

QCoro::Task<> RecorderController::discardOpenSession() {
    // A loop, because another edit or send may have begun by the time this coroutine resumes.
    while (_session.activity() == Activity::editingAudio ||
           _session.activity() == Activity::sending) {
        co_await guarded(this, _session.activityEnded());
    }
    if (_session.activity() == Activity::ended) {
        co_return;
    }
    // A resumed session is not known to have anything in it until it has been restored.
    auto unsaved = _session.isLoading() ? _session.options().pendingTake : std::nullopt;
    // Set before the waits below, so that a second discard returns early and a quit request no
    // longer starts an autosave.
    _session.setActivity(Activity::ended);
    // An undo brings back what was being recorded, too.
    co_await _microphone.stop();
    // Closing comes before clearing: it bars new writes and waits for a running one, which could
    // otherwise put the marker back after its deletion.
    co_await _marker.close();
    co_await guarded(this, _marker.clearing()());

    // Unsaved work keeps its folder, since an undo needs the audio. That holds even when the take
    // cannot be filed and the host is given nothing. Only a session without unsaved work goes on
    // to the folder cleanup.
    if (!unsaved && _session.isDirty()) {
        unsaved = _marker.openSessionTake();
        if (unsaved) {
            unsaved->editAudioBaseline = _session.editAudioBaseline();
        }
    } else if (!unsaved) {
        const auto marked = co_await guarded(this, _marker.markedSessionDirectory());
        const auto isReferenced = [&state = _services.state](const QString& folder) {
            return state.mustKeepAudioWithin(folder);
        };
        co_await guarded(this, deleteUnsavedSessionDirectory(isReferenced, marked,
                                                             _session.editor().sessionDirectory()));
    }
    if (unsaved && _host.onDiscardedForUndo) {
        _host.onDiscardedForUndo(*unsaved);
    }
    if (_host.onCancel) {
        _host.onCancel();
    }
}

bool RecorderController::requestDesktopExit() {
    if (_session.activity() == Activity::ended || !_session.isDirty()) {
        return true;
    }
    // The coroutine runs up to its first wait within this call, so the flag is set and the barrier
    // armed before false is returned. Further requests meanwhile start no second autosave.
    if (!_quitAutosaveStarted) {
        launch(autosaveThenQuit());
    }
    return false;
}

QCoro::Task<> RecorderController::open() {
    co_await guarded(this, delay(0ms));
    const RecorderOptions& options = _session.options();
    const bool isNewSession = !_session.isEditMode() && !options.pendingTake;
    try {
        co_await _session.open();
        if (isNewSession && options.autoStartRecording && _session.isIdle()) {
            // A microphone that fails to start also ends in the handler below, but a new session
            // then stays open and only the notice is given.
            co_await guarded(this, _session.editor().startRecording());
        }
    } catch (const std::exception& error) {
        qCWarning(lcRecorder) << "The session could not be opened:" << error.what();
        emit _session.noticed({RecorderNotice::Kind::startFailed});
        // Whatever was recorded now would be stored in place of the audio that did not load.
        if (!isNewSession) {
            // Launched as a task of its own, because a catch handler may not contain co_await.
            launch(discardOpenSession());
        }
        co_return;
    }
    if (_session.isEditMode() && !options.pendingTake && _session.isIdle()) {
        co_await refineStoredWaveform();
    }
}

QCoro::Task<> RecorderController::refineStoredWaveform() {
    const auto samples =
        co_await _session.waveforms().refineSeeded(_session.editor().segments().first());
    // Once a send has begun, the stored take may already have other audio.
    const bool isOpen =
        _session.activity() != Activity::sending && _session.activity() != Activity::ended;
    if (samples && isOpen && _host.onWaveformExtracted) {
        _host.onWaveformExtracted(*samples);
    }
}

QCoro::Task<> RecorderController::autosaveThenQuit() {
    // The application may end, and take the barrier with it, before the work is safe.
    const QPointer<DesktopQuitBarrier> barrier(&_services.quitBarrier);
    _quitAutosaveStarted = true;
    barrier->arm();
    // Starts as true because a cancellation skips the assignment, and must still release the
    // barrier.
    bool mayQuit = true;
    try {
        mayQuit = co_await secureWork();
    } catch (const Cancelled&) {
        // The host has the take, and has removed the recorder.
    }
    if (!barrier) {
        co_return;
    }
    // After a cancellation the recorder may be gone, so this path touches only the local barrier
    // pointer and no member.
    if (mayQuit) {
        barrier->release();
        co_return;
    }
    barrier->abandon();
    _quitAutosaveStarted = false;
    emit _session.noticed({RecorderNotice::Kind::saveFailed});
}

QCoro::Task<bool> RecorderController::secureWork() {
    try {
        co_await guarded(this,
                         withTimeout(_delivery.autoSave(), _session.options().quitAutosaveTimeout));
    } catch (const TimeoutError&) {
        qCWarning(lcRecorder) << "The autosave is taking too long";
    }
    // Reached after a timeout as well as after an autosave that returned, so the session's state
    // decides, not the way the autosave ended.
    if (_session.activity() == Activity::ended || !_session.hasContent()) {
        co_return true;
    }
    try {
        co_return co_await guarded(
            this, withTimeout(_marker.persistNow(_delivery.failedAutoSaveWaveform()),
                              lastMarkerWriteTimeout));
    } catch (const TimeoutError&) {
        co_return false;
    }
}

void RecorderController::reportDirty() {
    // Only a difference from the last reported value gets through: dirty states of false, true,
    // true, false call the host twice, with true and then with false.
    if (const bool dirty = _session.isDirty(); dirty != std::exchange(_reportedDirty, dirty)) {
        _host.onDirtyChanged(dirty);
    }
}

} // namespace orvel
