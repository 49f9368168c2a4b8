#include "services/recorder/open_session_marker.h"

#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "services/recorder/recorder_microphone.h"
#include "services/recorder/recorder_session.h"
#include "utils/async.h"
#include "utils/clock.h"

#include <QFile>
#include <QLoggingCategory>
#include <QtEndian>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcMarker, "orvel.recorder.marker")

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds firstWriteRetry = 1s;
constexpr std::chrono::milliseconds lastWriteRetry = 16s;
/// How often the file of a replace is looked at until it holds audio.
constexpr std::chrono::milliseconds replacementLookInterval = 250ms;

/// Whether the recording's file holds a whole fragment of audio, which a crash leaves readable.
/// Reads only the headers of the boxes in front of it.
bool holdsWholeFragment(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const qint64 size = file.size();
    bool fragmentBegun = false;
    // The file begins with its type, an empty index and the first fragment, in that order.
    constexpr int boxesBeforeFirstAudio = 8;
    for (int box = 0; box < boxesBeforeFirstAudio && file.pos() + 8 <= size; ++box) {
        const QByteArray header = file.read(8);
        if (header.size() < 8) {
            return false;
        }
        const auto length = qFromBigEndian<quint32>(header.constData());
        const QByteArrayView type = QByteArrayView(header).sliced(4);
        const qint64 end = file.pos() - 8 + length;
        // A box that runs to the end of the file, or one that needs a longer length, does not
        // come before the first audio of a recording.
        if (length < 8 || end > size) {
            return false;
        }
        if (type == "moof") {
            fragmentBegun = true;
        } else if (type == "mdat" && fragmentBegun) {
            return true;
        }
        if (!file.seek(end)) {
            return false;
        }
    }
    return false;
}

} // namespace

OpenSessionMarker::OpenSessionMarker(const RecorderSession& session,
                                     const RecorderMicrophone& microphone,
                                     const RecordingServices& services, const OrvelAppState& state)
    : _session(session),
      _microphone(microphone),
      _state(state),
      _clock(services.clock),
      _services(services) {
    _turnEnd.setSingleShot(true);
    connect(&_turnEnd, &QTimer::timeout, this, [this] { _newest->endTurn(); });
    _retryTimer.setSingleShot(true);
    _retryInterval = firstWriteRetry;
    connect(&_retryTimer, &QTimer::timeout, this, &OpenSessionMarker::offerIfChanged);
    _replacementWatch.setInterval(replacementLookInterval);
    connect(&_replacementWatch, &QTimer::timeout, this, &OpenSessionMarker::listenForReplacement);
    connect(&session, &RecorderSession::changed, this, [this] {
        followReplace();
        offerIfChanged();
    });
}

std::optional<PendingTake> OpenSessionMarker::openSessionTake() const {
    const RecorderOptions& options = _session.options();
    const auto& before = _microphone.beforeReplace();
    const bool keepsReplaced = keepsReplacedRange();
    EditList edits(
        EditList(keepsReplaced ? before->segments : _session.editor().segments()).activeSegments());
    TakeTimeline timeline = keepsReplaced ? before->timeline : _session.timeline();
    if (_session.editor().isRecording() && !keepsReplaced) {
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
    const PendingTakeRecoveryService* marker = recovery();
    return marker ? marker->markedSessionDirectory() : readyTask(std::optional<QString>());
}

void OpenSessionMarker::setDragging(bool dragging) {
    _dragging = dragging;
    offerIfChanged();
}

QCoro::Task<bool> OpenSessionMarker::persistNow(QList<double> waveform) {
    auto take = openSessionTake();
    if (!take || !recovery()) {
        co_return false;
    }
    take->waveform = std::move(waveform);
    const Fingerprint written = fingerprint();
    try {
        co_await guarded(this, recovery()->persistSession(std::move(*take), _newest));
    } catch (const std::exception& error) {
        noteFailure(error);
        co_return false;
    }
    _fingerprint = written;
    co_return true;
}

QCoro::Task<> OpenSessionMarker::close() {
    _closed = true;
    _newest->drop();
    if (_recovery) {
        co_await guarded(this, _recovery->markerSettled());
    }
}

void OpenSessionMarker::reopen() {
    _closed = false;
    offerIfChanged();
}

std::function<QCoro::Task<>()> OpenSessionMarker::clearing() const {
    return [recovery = _recovery, place = _newest->place(),
            folder = _session.editor().sessionDirectory()] {
        if (place == Place::none) {
            return readyTask();
        }
        return place == Place::waiting ? recovery->clearWaitingSession(folder)
                                       : recovery->clearMarker();
    };
}

OpenSessionMarker::Fingerprint OpenSessionMarker::fingerprint() const {
    const TakeTimeline& timeline = _session.timeline();
    return {_session.editor().recordingFilePath(),
            _session.editor().segments(),
            timeline.verseMarkers,
            timeline.insert ? timeline.insert->markers : VerseMarkers(),
            timeline.terms,
            keepsReplacedRange()};
}

bool OpenSessionMarker::keepsReplacedRange() const {
    return _microphone.beforeReplace() && !_isReplacementHeard;
}

void OpenSessionMarker::followReplace() {
    if (!_microphone.beforeReplace()) {
        _isReplacementHeard = false;
        _replacementWatch.stop();
    } else if (!_isReplacementHeard && !_replacementWatch.isActive()) {
        _replacementWatch.start();
    }
}

void OpenSessionMarker::listenForReplacement() {
    if (!_isLookingForReplacement) {
        launch(lookForReplacement());
    }
}

QCoro::Task<> OpenSessionMarker::lookForReplacement() {
    const auto file = _session.editor().recordingFilePath();
    // With no file the capture is ending: the take that follows comes with the end of the replace.
    if (!_microphone.beforeReplace() || !file) {
        co_return;
    }
    _isLookingForReplacement = true;
    const bool heard =
        co_await guarded(this, offThread([path = *file] { return holdsWholeFragment(path); }));
    _isLookingForReplacement = false;
    // The replace may have ended, or another begun, while the file was looked at.
    if (!heard || !_microphone.beforeReplace() || file != _session.editor().recordingFilePath()) {
        co_return;
    }
    _isReplacementHeard = true;
    _replacementWatch.stop();
    offerIfChanged();
}

void OpenSessionMarker::offerIfChanged() {
    // Once written, it also has to follow a change that was taken back.
    const bool isNeeded = _session.isDirty() || _newest->place() != Place::none;
    if (_closed || _dragging || _session.isLoading() || !isNeeded || !recovery()) {
        return;
    }
    Fingerprint now = fingerprint();
    if (now == _fingerprint) {
        return;
    }
    auto take = openSessionTake();
    if (!take) {
        return;
    }
    _fingerprint = std::move(now);
    if (_newest->give(std::move(*take))) {
        launch(writeNewest());
    }
    _turnEnd.start(0);
}

QCoro::Task<> OpenSessionMarker::writeNewest() {
    try {
        co_await guarded(this, recovery()->persistNewestSession(_newest));
        _retryInterval = firstWriteRetry;
    } catch (const std::exception& error) {
        noteFailure(error);
    }
}

void OpenSessionMarker::noteFailure(const std::exception& error) {
    qCWarning(lcMarker) << "The open session could not be noted down:" << error.what();
    // The next change writes again; a disk that keeps refusing is asked less and less often.
    _fingerprint.reset();
    _retryTimer.start(std::exchange(_retryInterval, std::min(2 * _retryInterval, lastWriteRetry)));
}

const PendingTakeRecoveryService* OpenSessionMarker::recovery() const {
    if (!_recovery) {
        try {
            _recovery.emplace(_services);
        } catch (const FolderException& error) {
            qCDebug(lcMarker) << "No folder to note the session down in:" << error.what();
        }
    }
    return _recovery ? &*_recovery : nullptr;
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
