#include "services/refine/voice_note_recorder.h"

#include "models/recording/audio_segment.h"
#include "models/recording/waveform_samples.h"
#include "platform/audio/microphone.h"
#include "services/recording/audio_import.h"
#include "services/recording/audio_probe.h"
#include "services/recording/recording_exception.h"
#include "services/refine/level_meter.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/folder_tree.h"
#include "utils/json.h"
#include "utils/literals.h"
#include "utils/promise.h"

#include <QFileInfo>

namespace orvel {

namespace {

constexpr qint64 msPerLevel = 100;

} // namespace

VoiceNoteRecorder::VoiceNoteRecorder(RecordingServices services, std::optional<WorkJournal> journal)
    : _services(std::move(services)),
      _capture(_services.devices, _services.ffmpeg),
      _preview(_services.playback, u"refine:preview"_s),
      _journal(std::move(journal)),
      _unrecovered(journalledNames()),
      _journalled(_unrecovered) {
    connect(&_capture, &AudioCapture::interrupted, this, &VoiceNoteRecorder::onInterrupted);
    connect(&_capture, &AudioCapture::levelSampled, this, [this](double dbfs) {
        _levels.append(levelFromDbfs(dbfs));
        emit levelsChanged();
    });
}

qint64 VoiceNoteRecorder::elapsedMs() const {
    qint64 total = _hasOpenPart ? wholeMilliseconds(_capture.capturedDuration()) : 0;
    for (const Part& part : _parts) {
        total += part.durationMs;
    }
    return total;
}

QCoro::Task<> VoiceNoteRecorder::record() {
    if (_state != State::recording) {
        co_await runAlone(&VoiceNoteRecorder::startCapture);
    }
}

void VoiceNoteRecorder::pause() {
    if (_state == State::recording && !_busy) {
        launch(_capture.pause());
        setState(State::paused);
    }
}

QCoro::Task<> VoiceNoteRecorder::finishAndPreview() {
    co_await runAlone(&VoiceNoteRecorder::finishNoteAndPlay);
}

QCoro::Task<bool> VoiceNoteRecorder::finish() {
    return runAlone(&VoiceNoteRecorder::finishNote);
}

QCoro::Task<> VoiceNoteRecorder::discard() {
    co_await runAlone(&VoiceNoteRecorder::deleteParts);
}

QCoro::Task<bool> VoiceNoteRecorder::importFile(QString sourcePath) {
    const QFileInfo target(unusedPath(u"comment_"_s));
    const auto audio =
        co_await guarded(this, importAudioFileToM4a(_services.ffmpeg, {sourcePath, target.path(),
                                                                       target.completeBaseName()}));
    if (!audio) {
        co_return false;
    }
    QList<double> waveform = audio->envelope;
    if (waveform.isEmpty()) {
        waveform = co_await guarded(this, extractLegacyEncodedPeaksFromAudioFile(
                                              _services.ffmpeg, audio->path, audio->durationMs));
    }
    // At the rate of live levels, so that it keeps its share of a note that is continued.
    _parts = {{audio->path, audio->durationMs,
               resampleToCount(waveform, std::max<qint64>(1, audio->durationMs / msPerLevel))}};
    co_await journalFiles();
    offerNote(waveform);
    co_return true;
}

std::optional<VoiceNote> VoiceNoteRecorder::takeNote() {
    if (_state != State::previewing || _busy) {
        return std::nullopt;
    }
    const Part whole = _parts.takeFirst();
    if (_journal) {
        // Named still, until the record that holds it is stored.
        _handedOver.append(QFileInfo(whole.path).fileName());
    }
    _preview.setNote({}, 0);
    setState(State::idle);
    return VoiceNote{whole.path, whole.durationMs, std::exchange(_waveform, {})};
}

void VoiceNoteRecorder::forgetSent(const QString& path) {
    if (!_handedOver.removeOne(QFileInfo(path).fileName()) || !_journal) {
        return;
    }
    // Queued behind the record that names the file, so that the disk never holds neither.
    if (_unrecovered.isEmpty() && _handedOver.isEmpty() && _parts.isEmpty() && !_hasOpenPart) {
        _journalled.clear();
        _journal->clear();
    } else {
        launch(journalFiles());
    }
}

QCoro::Task<> VoiceNoteRecorder::recoverUnsent(std::function<bool(const QString&)> isSent) {
    // A note begun meanwhile goes first; until it is sent or discarded, the journal names both.
    while (_state != State::idle || _busy) {
        co_await guarded(this, settled());
    }
    if (_unrecovered.isEmpty()) {
        co_return;
    }
    setBusy(true);
    try {
        QStringList unreadable;
        _parts = co_await recoverableParts(std::move(isSent), unreadable);
        _unrecovered = unreadable;
        co_await journalFiles();
        setState(_parts.isEmpty() ? State::idle : State::paused);
    } catch (const std::exception&) {
        // Without FFmpeg nothing can be measured; the journal keeps the note for another start.
    }
    setBusy(false);
}

QStringList VoiceNoteRecorder::journalledNames() const {
    const auto note = _journal ? _journal->read() : std::nullopt;
    QStringList names;
    if (note && note->is_array()) {
        for (const Json& item : *note) {
            names.append(item.is_string() ? item.get<QString>() : QString());
        }
    }
    return names;
}

QCoro::Task<QList<VoiceNoteRecorder::Part>>
VoiceNoteRecorder::recoverableParts(std::function<bool(const QString&)> isSent,
                                    QStringList& unreadable) {
    QList<Part> parts;
    for (const QString& name : QStringList(_unrecovered)) {
        // Only a file of the note's own folder: the journal can be edited from outside.
        const QFileInfo file(folder().filePath(name));
        if (name.isEmpty() || QFileInfo(name).fileName() != name || name.startsWith(u'.') ||
            !file.isFile() || file.isSymLink()) {
            continue;
        }
        if (isSent(file.filePath())) {
            // A note sent as this one file, of which only the journal's clearing was cut short.
            continue;
        }
        const auto peaks = co_await guarded(this, decodePeaks(_services.ffmpeg, file.filePath()));
        if (peaks) {
            const qint64 durationMs = wholeMilliseconds(peaks->duration());
            parts.append({file.filePath(), durationMs,
                          peaks->levels(std::max<qint64>(1, durationMs / msPerLevel))});
        } else {
            // An encoder that has only begun on it, perhaps another run's: a later start may read
            // it, so the journal keeps naming it.
            unreadable.append(name);
        }
    }
    co_return parts;
}

QCoro::Task<> VoiceNoteRecorder::settled() {
    const Promise<> idle;
    const auto connection = connect(this, &VoiceNoteRecorder::changed, this, [this, idle] {
        if (_state == State::idle && !_busy) {
            idle.resolve();
        }
    });
    co_await guarded(this, idle.task());
    disconnect(connection);
}

QCoro::Task<bool> VoiceNoteRecorder::runAlone(Step step) {
    if (_busy) {
        co_return false;
    }
    setBusy(true);
    bool succeeded = false;
    try {
        co_await guarded(this, (this->*step)());
        succeeded = true;
    } catch (const MicrophoneException& error) {
        // The system has already asked, and the user said no.
        if (error.reason() != MicrophoneException::Reason::notPermitted) {
            emit failed(RecordingFailure::of(error));
        }
    } catch (const std::exception& error) {
        emit failed(RecordingFailure::of(error));
    }
    setBusy(false);
    co_return succeeded;
}

QCoro::Task<> VoiceNoteRecorder::startCapture() {
    co_await guarded(this, _preview.stop());
    if (_hasOpenPart && !_interrupted) {
        co_await guarded(this, _capture.resume());
    } else {
        // A file that broke off cannot be written further.
        co_await finishPart();
        _levels.clear();
        _interrupted = false;
        co_await guarded(this, _capture.start(unusedPath(u"comment_"_s)));
        _hasOpenPart = true;
        co_await journalFiles();
    }
    setState(_interrupted ? State::paused : State::recording);
}

QCoro::Task<> VoiceNoteRecorder::finishNote() {
    co_await closeParts();
    offerNote(downsampleWaveform(_parts.first().levels));
}

QCoro::Task<> VoiceNoteRecorder::finishNoteAndPlay() {
    co_await closeParts();
    const Part whole = _parts.first();
    offerNote(co_await guarded(
        this, extractLegacyEncodedPeaksFromAudioFile(_services.ffmpeg, whole.path, whole.durationMs,
                                                     downsampleWaveform(whole.levels))));
    _preview.togglePlay();
}

/// Leaves the note as one part.
QCoro::Task<> VoiceNoteRecorder::closeParts() {
    const bool isComplete = co_await finishPart();
    // Whatever fails from here on leaves the parts in a paused note, to be tried again.
    setState(_parts.isEmpty() ? State::idle : State::paused);
    if (!isComplete || _parts.isEmpty()) {
        throw RecordingException(u"No sound was recorded"_s);
    }
    co_await mergeParts();
}

QCoro::Task<> VoiceNoteRecorder::deleteParts() {
    co_await guarded(this, _preview.stop());
    const QList<Part> doomed = std::exchange(_parts, {});
    _hasOpenPart = false;
    _levels.clear();
    _waveform.clear();
    setState(State::idle);
    // Before the files go, or a kill between would bring back what is left of them.
    co_await journalFiles();
    for (const Part& part : doomed) {
        deleteFileQuietly(part.path);
    }
    co_await guarded(this, _capture.cancel());
}

/// False when a part was being recorded and gave no file.
QCoro::Task<bool> VoiceNoteRecorder::finishPart() {
    if (!_hasOpenPart) {
        co_return true;
    }
    const auto audio = co_await guarded(this, _capture.stop());
    _hasOpenPart = false;
    if (audio) {
        _parts.append({audio->path, wholeMilliseconds(audio->duration), _levels});
    }
    co_await journalFiles();
    co_return audio.has_value();
}

QCoro::Task<> VoiceNoteRecorder::mergeParts() {
    if (_parts.size() < 2) {
        co_return;
    }
    Part whole{.path = unusedPath(u"merged_"_s), .durationMs = elapsedMs()};
    QStringList paths;
    for (const Part& part : std::as_const(_parts)) {
        paths.append(part.path);
        whole.levels.append(part.levels);
    }
    if (!co_await guarded(this, concatAudioFiles(_services.ffmpeg, paths, whole.path))) {
        throw RecordingException(u"The parts of the voice note could not be joined"_s);
    }
    // No record will ever name the parts, so they would outlive the comment's removal.
    _parts = {whole};
    co_await journalFiles();
    std::ranges::for_each(paths, deleteFileQuietly);
}

void VoiceNoteRecorder::offerNote(QList<double> waveform) {
    _waveform = std::move(waveform);
    _preview.setNote(_parts.first().path, _parts.first().durationMs);
    setState(State::previewing);
}

void VoiceNoteRecorder::onInterrupted(const RecordingFailure& failure) {
    _interrupted = true;
    if (_state == State::recording) {
        setState(State::paused);
    }
    emit failed(failure);
}

void VoiceNoteRecorder::setState(State state) {
    if (std::exchange(_state, state) != state) {
        emit changed();
    }
}

void VoiceNoteRecorder::setBusy(bool busy) {
    _busy = busy;
    emit changed();
}

QCoro::Task<> VoiceNoteRecorder::journalFiles() {
    QStringList names = _unrecovered + _handedOver;
    for (const Part& part : std::as_const(_parts)) {
        names.append(QFileInfo(part.path).fileName());
    }
    if (_hasOpenPart) {
        names.append(QFileInfo(_capture.filePath()).fileName());
    }
    names.removeDuplicates();
    if (!_journal || names == _journalled) {
        co_return;
    }
    _journalled = names;
    Json list = Json::array();
    for (const QString& name : std::as_const(names)) {
        list.push_back(name);
    }
    // A disk that refuses it leaves the write pending; the note itself goes on.
    std::ignore = co_await guarded(this, _journal->write(std::move(list)));
}

QDir VoiceNoteRecorder::folder() const {
    return QDir(_services.folders.orvelApplicationSupportDirectory())
        .filePath(u"refine_comments"_s);
}

QString VoiceNoteRecorder::unusedPath(const QString& prefix) const {
    const QDir folder = this->folder();
    for (qint64 stamp = _services.clock.now().millisecondsSinceEpoch();; ++stamp) {
        const QString name = prefix + QString::number(stamp) + ".m4a"_L1;
        if (!folder.exists(name)) {
            return folder.filePath(name);
        }
    }
}

} // namespace orvel
