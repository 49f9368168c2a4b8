/*
 * Keeps a take as an editable list of audio segments, and records, pastes, cuts, previews and
 * merges it. Work that opens a session, captures or merges waits for its turn in _operations,
 * while cuts act at once. The _session counter lets a slow load or restore notice that a later
 * request has overtaken it. Finished captures and pastes enter the list through place, and
 * announceEdit then drops the merged file and tells listeners. stopRecording produces that file,
 * and the remap methods depend on it.
 */
#include "services/recording/audio_editor_service.h"

#include "models/recording/waveform_samples.h"
#include "services/playback/playback_services.h"
#include "services/recording/audio_probe.h"
#include "services/recording/recording_exception.h"
#include "services/recording/segment_scan.h"
#include "services/recording/session_folders.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/files.h"
#include "utils/literals.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcEditor, "orvel.editor")

using Duration = AudioEditorService::Duration;
using Kind = EditorError::Kind;

constexpr double slowestRate = 0.25;
constexpr double fastestRate = 3;
constexpr auto defaultPackId = "translations"_L1;

// For the pack "translations" this gives "translations_en_".
QString sessionPrefixOf(const QString& packId) {
    return packId + "_en_"_L1;
}

/// The highest running number among files such as "segment_3.m4a".
int lastFileNumberIn(const QString& folder) {
    int last = 0;
    for (const auto& file : QDir(folder).entryInfoList(QDir::Files)) {
        // "segment_3" yields 3. A name whose last part is no number yields 0 and so never raises
        // the result.
        last = std::max(last, file.baseName().section(u'_', -1).toInt());
    }
    return last;
}

/// A take that is opened may be of hundreds of MB, and the editor waits for its copy: beside the
/// pool that painting waits for, and behind no backup or export that holds the long-work workers.
QCoro::Task<> copyTake(QString from, QString to) {
    return offThreadPromptly([from, to] { copyFileDurably(from, to); });
}

/// A pasted part is short, and the edits after it wait for it: no long work may hold it up.
QCoro::Task<> copyFile(QString from, QString to) {
    return offThread([from, to] { copyFileDurably(from, to); });
}

// Throws when the probe finds no audio, so callers never take a missing result for a length.
QCoro::Task<Duration> measure(Ffmpeg ffmpeg, QString path) {
    const auto info = co_await probeAudio(ffmpeg, path);
    if (!info) {
        throw RecordingException(u"The file holds no audio"_s);
    }
    co_return info->duration;
}

// The saved range spans the whole file, so all of its sound counts as saved already. Both the
// first opening of a take and its later measurement build the segment here, which keeps its id the
// same.
AudioSegment savedTakeSegment(QString path, Duration duration, Timestamp now) {
    return {.id = u"seg_1"_s,
            .filePath = std::move(path),
            .duration = duration,
            .createdAt = now,
            .savedRanges = {TimeRange{.end = duration}}};
}

} // namespace

AudioEditorService::AudioEditorService(RecordingServices services, QObject* parent)
    : QObject(parent),
      _services(std::move(services)),
      _capture(_services.devices, _services.ffmpeg),
      _preview(_services.playback.createEngine()) {
    connect(&_capture, &AudioCapture::levelSampled, this, &AudioEditorService::amplitudeChanged);
    connect(&_capture, &AudioCapture::interrupted, this, &AudioEditorService::onCaptureInterrupted);
    connect(&_preview, &TakePreview::changed, this, &AudioEditorService::announceState);
    connect(&_preview, &TakePreview::portionEnded, this, &AudioEditorService::portionEnded);
    connect(&_preview, &TakePreview::completed, this, &AudioEditorService::playbackCompleted);
    connect(&_preview, &TakePreview::failed, this,
            [this](const QString& reason) { report(Kind::playback, {.reason = reason}); });
    // The player may report a position slightly past the end. In a take of 10 s, a report of 10.02
    // s goes out as 10 s.
    connect(&_preview.player(), &AudioPlayer::positionChanged, this, [this](Duration position) {
        emit playbackPositionChanged(std::min(position, totalDuration()));
    });
}

// Starting a capture does not clear _paused, so it is masked here while recording runs. The
// segment count leaves out inactive segments.
EditorState AudioEditorService::state() const {
    return {
        .isRecording = isRecording(),
        .isPaused = _paused && !isRecording(),
        .isPlaying = isPlaying(),
        .totalDuration = totalDuration(),
        .segmentCount = std::ranges::count_if(segments(), &AudioSegment::isActive),
        .hasMergedOutput = _merged.has_value(),
        .isPreparingPreview = _preview.isPreparing(),
    };
}

// The merged file's length counts while there is one; after an edit the length comes from the
// segments again.
Duration AudioEditorService::totalDuration() const {
    return _merged ? _merged->duration : _edits.totalDuration();
}

std::optional<QString> AudioEditorService::recordingFilePath() const {
    return _running ? std::optional(_running->filePath) : std::nullopt;
}

// True from the opening of a take with a given duration until its file has been measured. Cuts,
// pastes and recordings are refused meanwhile, because settleDuration replaces the whole edit
// list.
bool AudioEditorService::isDurationSettling() const {
    return _settling && !_settling->isSettled();
}

QCoro::Task<> AudioEditorService::durationSettled() const {
    return _settling ? _settling->task() : readyTask();
}

QCoro::Task<> AudioEditorService::initSession(QString packId) {
    // The number is taken before any waiting, so that a load, restore or cancel requested later
    // wins over this call.
    const auto session = ++_session;
    // The check repeats after each wait, so a barrier that has replaced the first one is waited
    // for too.
    while (_pendingSendBarrier && !_pendingSendBarrier->isSettled()) {
        co_await guarded(this, _pendingSendBarrier->task());
    }
    const auto turn = co_await guarded(this, _operations.next());
    // A recording or a paste that came first began the session: it holds the new take already.
    if (std::exchange(_isUnaskedSession, false)) {
        co_return;
    }
    // A running capture is placed in the session it belongs to before another one opens.
    co_await guarded(this, finishCapture());
    if (session == _session) {
        openNewSession(sessionPrefixOf(packId));
        announceEdit();
    }
}

QCoro::Task<> AudioEditorService::loadExistingRecording(QString path,
                                                        std::optional<Duration> duration) {
    const QFileInfo file(path);
    // Checked before the counter is raised, so a wrong path leaves the open session and other
    // pending requests alone.
    if (!file.isFile()) {
        throw RecordingException("File not found: "_L1 + path);
    }
    const auto session = ++_session;
    const auto turn = co_await guarded(this, _operations.next());
    co_await guarded(this, finishCapture());

    const QString folder = createSessionFolder(_services.folders.orvelApplicationSupportDirectory(),
                                               u"edit_"_s, _services.clock.now());
    // Kept from the launch sweep while it is still empty, before the session opens in it.
    const OpenSessions::Hold filling = _services.openSessions.hold(folder);
    const QString extension = file.suffix().isEmpty() ? u"m4a"_s : file.suffix();
    // The session works on its own copy. Its number 1 is found again by openSession, so the next
    // recording gets number 2.
    const QString copy = QDir(folder).filePath("segment_1."_L1 + extension);
    co_await guarded(this, copyTake(path, copy));

    // A missing duration compares as less than zero, so both a missing and a zero duration are
    // measured before the take opens. With a positive one, the take opens at once and the
    // measurement follows.
    const bool settlesLater = duration > Duration::zero();
    if (!settlesLater) {
        duration = co_await guarded(this, measure(_services.ffmpeg, copy));
    }
    if (session != _session) {
        co_return;
    }
    openSession(folder, EditList({savedTakeSegment(copy, *duration, _services.clock.now())}));
    _paused = true;
    // The promise is made only after openSession, which would resolve and clear it.
    if (settlesLater) {
        launch(settleDuration(_settling.emplace(), copy));
    }
    announceEdit();
}

QCoro::Task<> AudioEditorService::restoreSession(QList<AudioSegment> segments,
                                                 QString sessionDirectory) {
    const auto session = ++_session;
    const auto turn = co_await guarded(this, _operations.next());
    co_await guarded(this, finishCapture());
    segments = co_await guarded(this, withLiveSegmentMeasured(_services.ffmpeg, segments));
    if (session == _session) {
        openSession(sessionDirectory, EditList(segments));
        // Set after openSession, which clears it; resumeRecording does nothing unless it is set.
        _paused = true;
        announceEdit();
    }
}

QCoro::Task<> AudioEditorService::startRecording() {
    co_await guarded(this, beginCapture(std::nullopt));
}

QCoro::Task<> AudioEditorService::resumeRecording() {
    return _paused ? startRecording() : readyTask();
}

QCoro::Task<> AudioEditorService::pauseRecording() {
    const auto turn = co_await guarded(this, _operations.next());
    co_await finishCapture();
}

QCoro::Task<bool> AudioEditorService::startInsertRecordingAtPosition(Duration position) {
    return beginCapture(position);
}

QCoro::Task<> AudioEditorService::stopInsertRecordingAtPosition() {
    const auto turn = co_await guarded(this, _operations.next());
    // The flag outlives the capture. If a failure has already ended the insert, this call finds
    // the flag set but nothing running, and leaves _lastInsertDuration for the caller to read. A
    // stop with no insert to answer for clears the duration, so an older one is not mistaken for
    // its result.
    if (!std::exchange(_insertAwaitsStop, false)) {
        _lastInsertDuration.reset();
    } else if (_running && _running->insertPosition) {
        co_await finishCapture();
    }
}

QCoro::Task<> AudioEditorService::cancelRecording() {
    // Both are set before waiting for the turn, so that work ahead in the queue sees them: a load
    // no longer opens its session, and a merge yields no path.
    ++_session;
    _cancelled = true;
    const auto turn = co_await guarded(this, _operations.next());
    co_await guarded(this, _capture.cancel());
    _running.reset();
    // The preview may be reading files of the folder, so it stops before the folder is removed.
    co_await guarded(this, _preview.stop());
    co_await guarded(this, removeSessionFolder(_sessionDirectory));
    openSession({}, {});
    // openSession has just cleared the flag. Without setting it again, a merge still waiting
    // behind this call would fail for want of segments instead of yielding no path.
    _cancelled = true;
    announceEdit();
}

std::optional<TimeRange> AudioEditorService::cutSelection(Duration start, Duration end) {
    // A cut made before the duration has settled would be lost when settleDuration replaces the
    // list.
    const auto removed = isDurationSettling() ? std::nullopt : _edits.cut({start, end});
    if (removed) {
        announceEdit();
    }
    return removed;
}

QCoro::Task<std::optional<QString>> AudioEditorService::extractAudioRange(Duration start,
                                                                          Duration end) {
    const auto parts = _edits.slice(_edits.snapped({start, end}));
    if (start >= end || parts.isEmpty()) {
        co_return std::nullopt;
    }
    // The number is taken before rendering starts, so extracts that overlap in time write to
    // different files.
    const QString path = numberedFile("extracted_"_L1, ++_lastFileNumber);
    co_await guarded(this, renderSegments(_services.ffmpeg, parts, path));
    // Remembered by path, so that pasting this file later restores which parts of it were already
    // saved. Opening another session forgets them.
    _savedRangesOfExtracts.insert(path, savedRangesOf(parts));
    co_return path;
}

QCoro::Task<> AudioEditorService::insertAudioFileAtPosition(QString path, Duration position) {
    const auto turn = co_await guarded(this, _operations.next());
    if (isDurationSettling()) {
        co_return;
    }
    _lastInsertDuration.reset();
    if (_sessionDirectory.isEmpty()) {
        openUnaskedSession();
    }
    // Read only once a session is open, because openSession sets the counter from the folder. If
    // the highest number there is 3, the paste becomes "paste_4".
    const int number = ++_lastFileNumber;
    // A path that did not come from extractAudioRange has no entry and gets no saved ranges.
    AudioSegment segment{.id = u"paste_%1"_s.arg(number),
                         .filePath = numberedFile("paste_"_L1, number),
                         .savedRanges = _savedRangesOfExtracts.value(path)};
    co_await guarded(this, copyFile(path, segment.filePath));
    segment.duration = co_await guarded(this, measure(_services.ffmpeg, segment.filePath));
    place(segment, position);
}

QCoro::Task<> AudioEditorService::playFromPosition(Duration position) {
    const auto active = _edits.activeSegments();
    if (isRecording() || active.isEmpty()) {
        return readyTask();
    }
    return _preview.play(active, position, TakePreview::Extent::wholeTake);
}

// The slice begins at the start of the take, not at the portion, so positions stay those of the
// whole take. For 4 s to 6 s the player gets the first 6 s and starts at 4 s.
QCoro::Task<> AudioEditorService::playPortion(Duration start, Duration end) {
    // The player is given nothing beyond the end, so it stops there to the sample.
    const auto upToEnd = _edits.slice({.end = end});
    if (isRecording() || upToEnd.isEmpty()) {
        return readyTask();
    }
    return _preview.play(upToEnd, start, TakePreview::Extent::portion);
}

QCoro::Task<> AudioEditorService::setPlaybackRate(double rate) {
    // A rate of 5 becomes 3, and 0.1 becomes 0.25.
    return _preview.player().setPlaybackRate(std::clamp(rate, slowestRate, fastestRate));
}

QCoro::Task<std::optional<QString>> AudioEditorService::stopRecording() {
    // A second call during a merge shares its result instead of starting another. Once that merge
    // has settled, a new call starts afresh, and mergedPath may still reuse the file.
    if (_merging && !_merging->isSettled()) {
        return _merging->task();
    }
    auto result = _merging.emplace().task();
    launch(merge(*_merging));
    return result;
}

// Without a merged file the markers come back unchanged, so this has to be called after the merge
// and before the next edit. The same holds for the two methods below.
QList<TranslationVerseMarker>
AudioEditorService::remapMarkersToMergedTimeline(QList<TranslationVerseMarker> markers) const {
    return _merged ? _merged->timeline.mapAll(std::move(markers)) : markers;
}

QList<TakeTermMark>
AudioEditorService::remapTermMarksToMergedTimeline(QList<TakeTermMark> marks) const {
    return _merged ? _merged->timeline.mapAll(std::move(marks)) : marks;
}

QList<double> AudioEditorService::remapWaveformToMergedLevels(QList<double> waveform) const {
    if (!_merged) {
        return waveform;
    }
    return waveformWithGain(std::move(waveform), _merged->heardLength, _merged->recordedGainDb,
                            _merged->savedRanges);
}

void AudioEditorService::openSession(QString directory, EditList edits) {
    // Whoever awaits durationSettled is released, since the old take no longer matters. A
    // measurement still running then fails to resolve the promise and leaves the new edit list
    // alone.
    if (const auto settling = std::exchange(_settling, std::nullopt)) {
        settling->resolve();
    }
    _sessionDirectory = std::move(directory);
    _sessionHold = _services.openSessions.hold(_sessionDirectory);
    _lastFileNumber = _sessionDirectory.isEmpty() ? 0 : lastFileNumberIn(_sessionDirectory);
    _edits = std::move(edits);
    // Every opening starts from these cleared flags. Callers that need one of them set must do so
    // afterwards.
    _paused = _cancelled = _insertAwaitsStop = _isUnaskedSession = false;
    _lastInsertDuration.reset();
    _savedRangesOfExtracts.clear();
}

void AudioEditorService::openNewSession(const QString& prefix) {
    openSession(createSessionFolder(_services.folders.orvelApplicationSupportDirectory(), prefix,
                                    _services.clock.now()),
                {});
}

void AudioEditorService::openUnaskedSession() {
    openNewSession(sessionPrefixOf(defaultPackId));
    // Tells the next initSession to keep this session. It is set last because openSession clears
    // it.
    _isUnaskedSession = true;
}

QString AudioEditorService::numberedFile(QLatin1StringView prefix, int number) const {
    return QDir(_sessionDirectory).filePath(prefix + QString::number(number) + ".m4a"_L1);
}

QCoro::Task<> AudioEditorService::settleDuration(Promise<> settled, QString path) {
    Duration measured;
    try {
        measured = co_await guarded(this, measure(_services.ffmpeg, path));
    } catch (const std::exception& error) {
        qCWarning(lcEditor) << "The take could not be measured:" << error.what();
        // The failure reaches those who await durationSettled, among them merge, which passes it
        // on to the caller of stopRecording.
        settled.reject(RecordingException("The take holds no audio that can be read: "_L1 + path));
        co_return;
    }
    if (settled.resolve()) {
        // The list can be replaced whole because it was closed to edits until now. Given 60 s and
        // measured 59.8 s, the take becomes 59.8 s long and keeps its creation time.
        _edits = EditList({savedTakeSegment(path, measured, segments().first().createdAt)});
        emit segmentsChanged(segments());
        announceState();
    }
}

// Yields false, without touching anything, while a recording runs or the duration is settling.
// Throws when the folder is missing or the microphone or encoder does not start.
QCoro::Task<bool> AudioEditorService::beginCapture(std::optional<Duration> insertPosition) {
    const auto turn = co_await guarded(this, _operations.next());
    if (isRecording() || isDurationSettling()) {
        co_return false;
    }
    if (_sessionDirectory.isEmpty()) {
        openUnaskedSession();
    } else if (!QFileInfo(_sessionDirectory).isDir()) {
        // It went away, with the profile perhaps. One made again in its place would hide what is
        // recorded into it once the real one came back.
        throw RecordingException("The session's folder is missing: "_L1 + _sessionDirectory);
    }
    if (insertPosition) {
        _lastInsertDuration.reset();
    }
    launch(_preview.stop());

    // Recordings, inserts, pastes and extracts share one counter, so "insert_4" may follow
    // "segment_3". A start that fails uses up its number.
    const int number = ++_lastFileNumber;
    const RunningCapture capture{
        .segmentId = (insertPosition ? u"insert_%1"_s : u"seg_%1"_s).arg(number),
        .filePath = numberedFile(insertPosition ? "insert_"_L1 : "segment_"_L1, number),
        .insertPosition = insertPosition,
    };
    co_await guarded(this, _capture.start(capture.filePath));
    // Set only once the capture has started, so a failed start leaves nothing marked as running.
    _running = capture;
    _insertAwaitsStop = insertPosition.has_value();
    // Playback may have been asked for while the microphone opened.
    launch(_preview.stop());
    announceState();
    co_return true;
}

// Takes no turn itself: the caller must hold one, or two calls could finish the same capture. Does
// nothing when none is running.
QCoro::Task<> AudioEditorService::finishCapture() {
    if (!_running) {
        co_return;
    }
    // Set before the wait, so that onCaptureInterrupted can tell a failure during the stop from
    // one during recording.
    _running->isFinishing = true;
    const auto audio = co_await guarded(this, _capture.stopAsSegment());
    const RunningCapture capture = *std::exchange(_running, std::nullopt);
    _paused = true;
    // Nothing usable was captured, so the edits stand as they were and a merged file stays valid.
    if (!audio) {
        announceState();
        co_return;
    }
    // The segment's duration covers the whole file, and the encoder's silence is trimmed from its
    // start. With a lead-in of 20 ms and 2 s of sound, the duration is 2.02 s and the trim 20 ms.
    place({.id = capture.segmentId,
           .filePath = audio->path,
           .duration = audio->leadIn + audio->duration,
           .trimStart = audio->leadIn},
          capture.insertPosition);
}

void AudioEditorService::onCaptureInterrupted(const RecordingFailure& failure) {
    // The capture is ending already, so the failure is only reported. Otherwise a pause is
    // started, which keeps what was recorded up to the failure.
    if (_running && _running->isFinishing) {
        report(Kind::pauseRecording, failure);
        return;
    }
    report(Kind::recordingInterrupted, failure);
    launch(pauseRecording());
}

QCoro::Task<> AudioEditorService::merge(Promise<std::optional<QString>> result) {
    try {
        // A take that turns out unreadable fails the send, which would otherwise wait for good.
        co_await guarded(this, durationSettled());
        // The turn is taken after the duration has settled, so the wait does not hold up the
        // queue. A capture still running is then finished and becomes part of the merge.
        const auto turn = co_await guarded(this, _operations.next());
        co_await guarded(this, finishCapture());
        result.resolve(co_await guarded(this, mergedPath()));
    } catch (const std::exception&) {
        result.reject(std::current_exception());
    }
}

QCoro::Task<std::optional<QString>> AudioEditorService::mergedPath() {
    if (_cancelled) {
        // Nobody wants the take any more.
        co_return std::nullopt;
    }
    // Every edit drops the merged file, so one that is still there is the take as it stands.
    if (_merged && QFileInfo::exists(_merged->path)) {
        co_return _merged->path;
    }
    // A copy, because cuts do not wait for a turn and may change the list while the merge runs.
    // The comparison below catches that, and the outdated result is not kept.
    const EditList edits = _edits;
    if (edits.activeSegments().isEmpty()) {
        throw RecordingException(u"No segments recorded"_s);
    }
    launch(_preview.stop());
    auto merged = co_await guarded(
        this, mergeSegments(_services.ffmpeg, edits.activeSegments(), _sessionDirectory));
    if (edits != _edits) {
        throw RecordingException(u"The take changed while it was being saved"_s);
    }
    const QString path = merged.path;
    _merged = std::move(merged);
    announceState();
    // A cancel may have come during the merge: it sets the flag at once and then waits for this
    // turn to end.
    co_return _cancelled ? std::nullopt : std::optional(path);
}

void AudioEditorService::place(AudioSegment segment, std::optional<Duration> insertPosition) {
    segment.createdAt = _services.clock.now();
    if (insertPosition) {
        segment.type = SegmentType::insert;
        // Read before the segment is moved into the list. It is the length without the trimmed
        // lead-in.
        _lastInsertDuration = segment.effectiveDuration();
        _edits.insert(std::move(segment), *insertPosition);
    } else {
        _edits.append(std::move(segment));
    }
    _paused = true;
    announceEdit();
}

void AudioEditorService::announceEdit() {
    // Dropped before the state is announced, so that listeners get the length of the edited
    // segments and not that of the outdated file.
    _merged.reset();
    launch(_preview.stop());
    emit segmentsChanged(segments());
    announceState();
}

void AudioEditorService::announceState() {
    emit stateChanged(state());
}

void AudioEditorService::report(Kind kind, const RecordingFailure& failure) {
    const EditorError error{kind, failure.reason, failure.microphone, failure.capture};
    qCWarning(lcEditor).noquote() << error.message();
    emit errorOccurred(error);
}

} // namespace orvel
