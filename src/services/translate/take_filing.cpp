/*
 * Turns what the recorder, a recovery or an import hands over into a stored take. The waveform is
 * settled first, then the record is built, either as a new take or on top of the stored one, and
 * whatever is stored goes through commit. That puts the record in the take store, flushes, and
 * only after a successful flush lets go of the audio and session that the take replaces. The tests
 * that protect audio from deletion read the live state, so they also see references made after
 * they were handed out.
 */
#include "services/translate/take_filing.h"

#include "models/recording/waveform_samples.h"
#include "models/take_merge/edit_stamp.h"
#include "models/take_merge/take_edits.h"
#include "providers/identities/identity_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/store/store_core.h"
#include "providers/takes/take_store.h"
#include "services/recorder/recorder_options.h"
#include "services/recording/audio_import.h"
#include "services/recording/audio_probe.h"
#include "services/recording/pending_take_recovery_service.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/literals.h"
#include "utils/stored_path.h"
#include "utils/text.h"

#include <QFileInfo>
#include <QLoggingCategory>

namespace orvel {

namespace {
Q_LOGGING_CATEGORY(filingLog, "orvel.translate.filing")
} // namespace

TakeFiling::TakeFiling(OrvelAppState& state, RecordingServices services)
    : _state(state), _services(std::move(services)) {}

QString TakeFiling::newTakeId() const {
    // Counts up from the current millisecond until an id is free: with rec_1000 taken, the result
    // is rec_1001. The id is not reserved, so a second call before the take is stored can return
    // the same one.
    for (qint64 time = _services.clock.now().millisecondsSinceEpoch();; ++time) {
        if (QString id = u"rec_%1"_s.arg(time); !_state.takes().recordingById(id)) {
            return id;
        }
    }
}

std::optional<TranslationRecording> TakeFiling::liveTake(const QString& id) const {
    // The store can still return a deleted take by its id, hence the second check.
    const auto take = _state.takes().recordingById(id);
    return take && !take->isDeleted() ? take : std::nullopt;
}

ReferenceTest TakeFiling::keepsAudio() const {
    // The test may outlive the state. It then answers that everything is to be kept, so nothing is
    // deleted on missing knowledge.
    return [state = QPointer(&_state)](const QString& path) {
        return !state || state->mustKeepAudioWithin(path) || state->mustKeepAudioFile(path);
    };
}

QCoro::Task<> TakeFiling::storeNew(QString id, TakeDestination destination, SentTake sent) {
    // Measured before the record is built, so the take's project and place in the list are read
    // after the wait and not before it.
    const Envelope envelope = co_await guarded(this, envelopeOf(sent));
    co_await commit(newTake(id, destination, sent, envelope));
}

QCoro::Task<> TakeFiling::storeEdit(TranslationRecording opened, SentTake sent) {
    Envelope envelope{opened.waveformSamples, opened.waveformEnvelopeKnown};
    if (!canReuseStoredWaveform(sent.audioChanged, sent.durationMs, envelope.samples.samples())) {
        envelope = co_await guarded(this, envelopeOf(sent));
    }
    // What happened to the take while it was open, such as a merge, is kept.
    const auto stored = _state.takes().recordingById(opened.id).value_or(opened);
    // The replaced audio is the file that was opened, not the one in the stored record: after a
    // refused save that record already names the audio sent then.
    co_await commit(editedTake(stored, sent, envelope), opened.filePath);
}

QCoro::Task<bool> TakeFiling::storeRecovered(RecoveredTake recovered) {
    SentTake sent{.path = recovered.path,
                  .durationMs = recovered.durationMs,
                  .waveform = recovered.waveform,
                  .verseMarkers = recovered.verseMarkers};
    const Envelope envelope = co_await guarded(this, measuredEnvelopeOf(sent));
    const auto stored = takeReplacedBy(recovered);
    // Denials and marks fall back separately. A session that carries marks but no denials gets its
    // own marks and the stored take's denials.
    const auto before =
        stored ? TermAnnotations{stored->termDenials, stored->termMarks} : TermAnnotations();
    sent.terms = {recovered.termDenials.value_or(before.denials),
                  recovered.termMarks.value_or(before.marks)};
    if (stored) {
        co_await commit(editedTake(*stored, sent, envelope), stored->filePath);
    } else if (recovered.pericopeId.isEmpty()) {
        // With no take to update and no passage to file under, nothing is stored, and the caller
        // learns so from the result.
        co_return false;
    } else {
        co_await commit(newTake(
            newTakeId(), {recovered.pericopeId, recovered.projectId, recovered.indexReference},
            sent, envelope));
    }
    co_return true;
}

QCoro::Task<> TakeFiling::storeImported(QString id, TakeDestination destination,
                                        ImportedAudio audio, QString label) {
    // An import without levels is stored with an empty waveform that is marked as not known.
    const bool isKnown = !audio.envelope.isEmpty();
    TranslationRecording take =
        newTake(id, destination, {.path = audio.path, .durationMs = audio.durationMs},
                {isKnown ? Waveform(audio.envelope) : Waveform(), isKnown});
    if (!isBlank(label)) {
        take.label = label;
    }
    // This method is no coroutine itself: the record is complete here, and commit takes its own
    // copy, so nothing local has to outlive the return.
    return commit(take);
}

std::optional<TranslationRecording>
TakeFiling::takeReplacedBy(const RecoveredTake& recovered) const {
    // The file counts before the id. A live take of the same passage that already names the
    // recovered file is updated, even if the session carries another id or none, so no second take
    // of the same audio appears.
    for (const TranslationRecording& take : _state.takes().takesInProject(recovered.projectId)) {
        if (take.pericopeId == recovered.pericopeId && !take.isDeleted() &&
            isSamePath(take.filePath, recovered.path)) {
            return take;
        }
    }
    return liveTake(recovered.recordingId);
}

QCoro::Task<TakeFiling::Envelope> TakeFiling::envelopeOf(SentTake sent) const {
    // Three cases: usable levels not yet extracted from the file are measured, extracted ones are
    // taken as they are, and unusable ones are passed on but marked as not known.
    const bool isUsable = waveformSamplesAreUsable(sent.waveform, sent.durationMs);
    if (isUsable && !sent.waveformExtracted) {
        return measuredEnvelopeOf(std::move(sent));
    }
    return readyTask(Envelope{Waveform(sent.waveform), isUsable});
}

QCoro::Task<TakeFiling::Envelope> TakeFiling::measuredEnvelopeOf(SentTake sent) const {
    const QList<double> peaks = co_await extractLegacyEncodedPeaksFromAudioFile(
        _services.ffmpeg, sent.path, sent.durationMs, sent.waveform);
    // The peaks are returned either way; the second value only says whether they count as known.
    co_return Envelope{Waveform(peaks),
                       shouldPersistExtractedWaveform(sent.durationMs, peaks, sent.waveform)};
}

TranslationRecording TakeFiling::newTake(const QString& id, TakeDestination destination,
                                         const SentTake& sent, const Envelope& envelope) const {
    // Under a project that no longer exists, nobody would ever see the take.
    if (!_state.projects().findProject(destination.projectId)) {
        destination.projectId = _state.projects().activeProjectId();
    }
    const TakeStore& takes = _state.takes();
    // Compared after the project has been settled above, since a take moved to the active project
    // may now belong to the selected passage.
    const TakeList siblings = selectedDestination(_state) == destination
                                  ? takes.currentRecordings()
                                  : takes.recordingsFor(destination.pericopeId);
    // A take without terms gets no term stamp and an edit count of 0, so it does not look as if
    // somebody had edited them.
    const bool hasTerms = sent.terms != TermAnnotations();
    // The place is the number of other takes. With three siblings it is 3, and it stays 3 on a
    // retry after a refused save, when the take itself is already in the list.
    return takes.recordingForNewTake(
        {.id = id,
         .pericopeId = destination.pericopeId,
         .projectId = destination.projectId,
         .filePath = sent.path,
         .durationMs = sent.durationMs,
         .indexReference = destination.indexReference,
         .orderIndex = static_cast<int>(std::ranges::count_if(
             siblings, [&id](const TranslationRecording& take) { return take.id != id; })),
         .waveformSamples = envelope.samples,
         .keepWaveform = envelope.isKnown,
         .verseMarkers = sent.verseMarkers,
         .termMarks = sent.terms.marks,
         .termDenials = sent.terms.denials,
         .termMarksUpdatedAt = hasTerms ? std::optional(_services.clock.nowUtc()) : std::nullopt,
         .termMarksEditCount = hasTerms ? nextEditCount(0) : 0});
}

TranslationRecording TakeFiling::editedTake(TranslationRecording take, const SentTake& sent,
                                            const Envelope& envelope) const {
    // One time and one fingerprint serve the whole edit, so its stamps agree with each other.
    const Editor editor{_state.identities().localFingerprint(), _services.clock.nowUtc()};
    take = withMarkers(std::move(take), sent.verseMarkers, editor);
    if (sent.audioChanged) {
        exportStamp.set(
            take, {editor.now, editor.fingerprint, nextEditCount(take.sourceExportedEditCount)});
    }
    // Must run before the term fields are overwritten below, or the terms would be compared with
    // themselves. Unchanged terms keep their old stamp, so new audio alone does not pass for a
    // term edit.
    if (!termAnnotationStructureEqual({take.termDenials, take.termMarks}, sent.terms)) {
        take.termMarksUpdatedAt = editor.now;
        take.termMarksEditCount = nextEditCount(take.termMarksEditCount);
    }
    take.filePath = sent.path;
    take.durationMs = sent.durationMs;
    take.waveformSamples = envelope.samples;
    take.waveformEnvelopeKnown = envelope.isKnown;
    take.termMarks = sent.terms.marks;
    take.termDenials = sent.terms.denials;
    return take;
}

QCoro::Task<> TakeFiling::commit(TranslationRecording take, QString supersededPath) {
    const PendingTakeRecoveryService markers(_services);
    const QString supersededFolder = QFileInfo(supersededPath).path();
    // True only when the audio moves out of a session folder. From session A to session B it
    // holds; a new file within A does not count, because that folder still has the take's audio,
    // and neither does a new take, which replaces nothing.
    const bool supersedesSession = !supersededPath.isEmpty() &&
                                   isRecordingSessionFolder(supersededFolder) &&
                                   !isInsideFolder(take.filePath, supersededFolder);
    if (supersedesSession) {
        try {
            co_await guarded(this, markers.persistSupersededSession(supersededFolder));
        } catch (const FileError& error) {
            // The take comes first; a kill in its tidy-up would then leave the old folder behind.
            qCWarning(filingLog) << "The replaced session was not noted:" << error.what();
        }
    }
    // An edit keeps its take's place in the list. This leaves the audio that it replaces alone.
    _state.takes().replaceRecording(take);
    // A refused flush throws before any tidying, so the replaced audio has not been released. The
    // new record stays in the store's memory.
    if (!co_await guarded(this, _state.flush())) {
        throw SaveException("The take's save did not commit.");
    }
    try {
        co_await guarded(this, releaseCommittedSession(take.filePath, supersededPath));
        if (supersedesSession) {
            co_await guarded(this, markers.clearSupersededSession());
        }
    } catch (const std::exception& error) {
        // The take is saved by now, so a failed tidy-up must not be reported as a failed save. If
        // the release failed, the note of the old session is left in place.
        qCWarning(filingLog) << "A saved take's session was not tidied:" << error.what();
    }
}

// Call only after a successful flush. The keep tests look at the state in memory, and before the
// flush the saved state may still name audio that memory no longer does.
QCoro::Task<> TakeFiling::releaseCommittedSession(QString savedPath, QString supersededPath) {
    // Unlike keepsAudio(), this asks about the single file only and not about what lies within a
    // folder.
    const auto keepsFile = [state = QPointer(&_state)](const QString& path) {
        return !state || state->mustKeepAudioFile(path);
    };
    co_await guarded(this,
                     retainSavedSessionFile(keepsFile, savedPath, QFileInfo(savedPath).path()));
    if (supersededPath.isEmpty()) {
        co_return;
    }
    const PendingTakeRecoveryService markers(_services);
    const auto marked = co_await guarded(this, markers.markedSessionDirectory());
    co_await guarded(this,
                     deleteSupersededSession(keepsAudio(), savedPath, marked, supersededPath));
    // An imported take has no folder of its own.
    _state.deleteAudioIfUnreferenced({supersededPath});
}

} // namespace orvel
