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

constexpr std::chrono::milliseconds firstWriteRetry = 1s;
constexpr std::chrono::milliseconds lastWriteRetry = 16s;

} // namespace

OpenSessionMarker::OpenSessionMarker(const RecorderSession& session,
                                     const RecordingServices& services, const OrvelAppState& state)
    : _session(session), _state(state), _clock(services.clock) {
    if (services.folders.applicationSupportPathOrNull()) {
        _recovery.emplace(services);
    }
    _writeTimer.setSingleShot(true);
    connect(&_writeTimer, &QTimer::timeout, this, [this] { launch(writeIfChanged()); });
    _retryTimer.setSingleShot(true);
    _retryInterval = firstWriteRetry;
    connect(&_retryTimer, &QTimer::timeout, this, &OpenSessionMarker::scheduleIfNeeded);
    connect(&session, &RecorderSession::changed, this, &OpenSessionMarker::scheduleIfNeeded);
}

std::optional<PendingTake> OpenSessionMarker::openSessionTake() const {
    const RecorderOptions& options = _session.options();
    EditList edits(EditList(_session.editor().segments()).activeSegments());
    TakeTimeline timeline = _session.timeline();
    if (_session.editor().isRecording()) {
        addLiveSegment(edits, timeline);
    }
    PendingTake take{
        .sessionDirectory = _session.editor().sessionDirectory(),
        .segments = edits.segments(),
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
    return [recovery = _recovery, place = _place, folder = _session.editor().sessionDirectory()] {
        if (place == Place::none) {
            return readyTask();
        }
        return place == Place::waiting ? recovery->clearWaitingSession(folder)
                                       : recovery->clearMarker();
    };
}

OpenSessionMarker::Fingerprint OpenSessionMarker::fingerprint() const {
    const TakeTimeline& timeline = _session.timeline();
    return {_session.editor().recordingFilePath(), _session.editor().segments(),
            timeline.verseMarkers, timeline.insert ? timeline.insert->markers : VerseMarkers(),
            timeline.terms};
}

void OpenSessionMarker::scheduleIfNeeded() {
    if (!_closed) {
        _writeTimer.start(0);
    }
}

QCoro::Task<> OpenSessionMarker::writeIfChanged() {
    const auto turn = co_await guarded(this, _writes.next());
    // Once written, it also has to follow a change that was taken back.
    const bool isNeeded = _session.isDirty() || _place != Place::none;
    if (_closed || _dragging || _session.isLoading() || !isNeeded) {
        co_return;
    }
    if (fingerprint() != _fingerprint) {
        co_await write({});
    }
}

QCoro::Task<bool> OpenSessionMarker::write(QList<double> waveform) {
    auto take = openSessionTake();
    if (!take || !_recovery) {
        co_return false;
    }
    take->waveform = std::move(waveform);
    const Fingerprint written = fingerprint();
    try {
        _place = co_await guarded(this, _recovery->persistSession(std::move(*take), _place));
    } catch (const std::exception& error) {
        if (const auto* unwritten = dynamic_cast<const SessionMarker::WriteError*>(&error)) {
            // What the write left behind is this session's to clear.
            _place = unwritten->place();
        }
        qCWarning(lcMarker) << "The open session could not be noted down:" << error.what();
        // A disk that keeps refusing is asked less and less often.
        _retryTimer.start(
            std::exchange(_retryInterval, std::min(2 * _retryInterval, lastWriteRetry)));
        co_return false;
    }
    _fingerprint = written;
    _retryInterval = firstWriteRetry;
    co_return true;
}

void OpenSessionMarker::addLiveSegment(EditList& edits, TakeTimeline& timeline) const {
    // Recovery measures the file, and moves along what lies behind it. Until then it is listed as
    // a little longer than it is, so that a marker that was placed just now lies within it.
    const auto length = _session.waveforms().liveDuration() + SegmentWaveforms::liveSampleLength;
    const auto position = timeline.insert ? timeline.insert->position : edits.totalDuration();
    edits.insert({.id = liveSegmentId,
                  .filePath = *_session.editor().recordingFilePath(),
                  .duration = length,
                  .createdAt = _clock.now()},
                 position);
    if (!timeline.insert) {
        return;
    }
    // It may have gone to the edge of a segment just ahead, and what moves has to clear its end.
    const auto start = std::ranges::find(edits.segments(), liveSegmentId, &AudioSegment::id)->start;
    const auto shift =
        length + std::chrono::ceil<std::chrono::milliseconds>(std::max(start - position, 0us));
    timeline.insert->liveLengthMs = shift.count();
    timeline.commitInsertSession(shift);
}

} // namespace orvel
