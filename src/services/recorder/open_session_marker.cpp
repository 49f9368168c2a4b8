#include "services/recorder/open_session_marker.h"

#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "services/recorder/recorder_session.h"
#include "utils/async.h"
#include "utils/clock.h"

#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcMarker, "orvel.recorder.marker")

using namespace std::chrono_literals;

} // namespace

OpenSessionMarker::OpenSessionMarker(const RecorderSession& session,
                                     const RecordingServices& services, const OrvelAppState& state)
    : _session(session), _state(state), _clock(services.clock) {
    if (services.folders.applicationSupportPathOrNull()) {
        _recovery.emplace(services);
    }
    _writeTimer.setSingleShot(true);
    connect(&_writeTimer, &QTimer::timeout, this, [this] { launch(writeIfChanged()); });
    connect(&session, &RecorderSession::changed, this, &OpenSessionMarker::scheduleIfNeeded);
}

std::optional<PendingTake> OpenSessionMarker::openSessionTake() const {
    const RecorderOptions& options = _session.options();
    const TakeTimeline& timeline = _session.timeline();
    PendingTake take{
        .sessionDirectory = _session.editor().sessionDirectory(),
        .segments = segmentsForRecovery(),
        .verseMarkers = timeline.verseMarkers,
        .termMarks = timeline.terms.marks,
        .termDenials = timeline.terms.denials,
        .pericopeId = options.pericopeId,
        .recordingId = options.recordingId,
        .projectId =
            options.projectId.isEmpty() ? _state.projects().activeProjectId() : options.projectId,
        .indexReference = options.indexReference,
    };
    if (take.pericopeId.isEmpty()) {
        take.pericopeId = _state.selection().selectedPericope().value_or(Pericope()).id;
    }
    return pendingTakeCanBeFiled(take) ? std::optional(std::move(take)) : std::nullopt;
}

QCoro::Task<std::optional<QString>> OpenSessionMarker::markedSessionDirectory() const {
    return _recovery ? _recovery->markedSessionDirectory() : readyTask(std::optional<QString>());
}

void OpenSessionMarker::setDragging(bool dragging) {
    _dragging = dragging;
    scheduleIfNeeded();
}

QCoro::Task<bool> OpenSessionMarker::persistNow(QList<double> waveform) {
    const auto turn = co_await guarded(this, _writes.next());
    co_return co_await write(std::move(waveform));
}

QCoro::Task<> OpenSessionMarker::close() {
    _closed = true;
    co_await guarded(this, _writes.next());
}

void OpenSessionMarker::reopen() {
    _closed = false;
    scheduleIfNeeded();
}

std::function<QCoro::Task<>()> OpenSessionMarker::clearing() const {
    return [recovery = _written ? _recovery : std::nullopt] {
        return recovery ? recovery->clearMarker() : readyTask();
    };
}

OpenSessionMarker::Fingerprint OpenSessionMarker::fingerprint() const {
    return {_session.editor().recordingFilePath(), _session.editor().segments(),
            _session.timeline().verseMarkers, _session.timeline().terms};
}

void OpenSessionMarker::scheduleIfNeeded() {
    if (!_closed && !_namesAnotherSession) {
        _writeTimer.start(0);
    }
}

QCoro::Task<> OpenSessionMarker::writeIfChanged() {
    const auto turn = co_await guarded(this, _writes.next());
    if (_closed || _dragging || _session.isLoading() || !_session.isDirty()) {
        co_return;
    }
    if (fingerprint() != _fingerprint) {
        co_await write({});
    }
}

QCoro::Task<bool> OpenSessionMarker::write(QList<double> waveform) {
    const auto marked = co_await guarded(this, markedSessionDirectory());
    if (marked && !isSamePath(*marked, _session.editor().sessionDirectory())) {
        _namesAnotherSession = true;
    }
    auto take = openSessionTake();
    if (!take || !_recovery || _namesAnotherSession) {
        co_return false;
    }
    take->waveform = std::move(waveform);
    const Fingerprint written = fingerprint();
    _written = true;
    try {
        co_await guarded(this, _recovery->persistOpenSession(*take));
    } catch (const std::exception& error) {
        qCWarning(lcMarker) << "The open session could not be noted down:" << error.what();
        co_return false;
    }
    _fingerprint = written;
    co_return true;
}

QList<AudioSegment> OpenSessionMarker::segmentsForRecovery() const {
    const AudioEditorService& editor = _session.editor();
    QList<AudioSegment> segments = editor.segments();
    segments.removeIf([](const AudioSegment& segment) { return !segment.isActive(); });

    const auto& insert = _session.timeline().insert;
    const bool belongsAtEnd =
        !insert || wholeMilliseconds(insert->position) >= wholeMilliseconds(editor.totalDuration());
    if (const auto livePath = editor.recordingFilePath(); livePath && belongsAtEnd) {
        segments.append({.id = liveSegmentId,
                         .filePath = *livePath,
                         .start = editor.totalDuration(),
                         .duration = std::max(_session.waveforms().liveDuration(), 1ms),
                         .createdAt = _clock.now()});
    }
    return segments;
}

} // namespace orvel
