#include "services/translate/recorder_hosting.h"

#include "models/key_terms/key_term_query.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/collection_store.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "providers/store/store_core.h"
#include "providers/takes/take_store.h"
#include "utils/async.h"
#include "utils/remote_url.h"
#include "utils/text.h"

#include <QPointer>
#include <QScopeGuard>

namespace orvel {

namespace {

QList<PassageTermOption> optionsFor(const QList<ProjectKeyTerm>& terms) {
    QList<PassageTermOption> options;
    for (const ProjectKeyTerm& term : terms) {
        options.append(passageTermOptionFor(term, termPlaybackHint(term)));
    }
    return options;
}

QString resolvedTermPlaybackRef(const QString& reference) {
    const QString trimmed = trim(reference);
    return normalizedRemoteHttpUrl(trimmed).value_or(trimmed);
}

} // namespace

RecorderHosting::RecorderHosting(OrvelAppState& state, const RecordingServices& services,
                                 TakeFiling& filing, std::chrono::milliseconds undoDelay)
    : _state(state), _filing(filing), _discard(services, filing.keepsAudio(), undoDelay) {}

void RecorderHosting::openNewTake() {
    if (const auto passage = _state.selection().selectedPericope()) {
        openAfresh({.destination = *selectedDestination(_state),
                    .partCount = passage->partCount.value_or(0)});
    }
}

void RecorderHosting::openEditor(const TranslationRecording& take) {
    Subject subject{.destination = {take.pericopeId, take.projectId, take.indexReference},
                    .editing = take};
    if (take.projectId.isEmpty()) {
        subject.destination.projectId = _state.projects().activeProjectId();
    }
    // A take of an overlapping passage is numbered by its own verses.
    const auto passage = _state.selection().selectedPericope();
    if (passage && passage->id == take.pericopeId) {
        subject.partCount = passage->partCount.value_or(0);
        if (take.indexReference.isEmpty()) {
            subject.destination.indexReference = passage->indexReference;
        }
    }
    openAfresh(std::move(subject));
}

QCoro::Task<> RecorderHosting::undoDiscard() {
    if (_undoing) {
        co_return;
    }
    _undoing = true;
    Subject subject = _discarded;
    const QPointer self(this);
    const auto undoneOrGone = qScopeGuard([self] {
        if (self) {
            self->_undoing = false;
        }
    });
    const auto undone = co_await guarded(this, _discard.undo());
    if (!undone) {
        co_return;
    }
    // Looked up only now: the take may have gone while the session was being noted down again.
    if (subject.editing) {
        subject.editing = _filing.liveTake(subject.editing->id);
    }
    const bool hasLostItsTake = _discarded.editing && !subject.editing;
    // The take that it edited went while the undo was on offer. The session is noted down as
    // unsaved all the same, so the next start offers it back rather than sweeping it away.
    if (hasLostItsTake) {
        if (undone->isNotedDown) {
            emit undoDeferred();
        } else {
            emit undoLost();
        }
        co_return;
    }
    subject.resumed = undone->take;
    if (isOpen()) {
        co_return;
    }
    emit reopening();
    open(std::move(subject));
}

void RecorderHosting::openAfresh(Subject subject) {
    // The recorder is about to reopen on the discarded session: a fresh one now would take the
    // place of its marker, and the session would be swept away at the next start.
    if (isOpen() || _undoing) {
        return;
    }
    emit undoWithdrawn();
    _discard.finalize();
    open(std::move(subject));
}

void RecorderHosting::open(Subject subject) {
    _open = std::move(subject);
    _inHand = _state.workInHand().hold();
    _state.settings().setRecording(true);
    emit opened();
}

void RecorderHosting::close() {
    _open.reset();
    emit closed();
    _state.settings().setRecording(false);
    _inHand.reset();
}

RecorderOptions RecorderHosting::options() const {
    const Subject& subject = _open.value();
    RecorderOptions options{.pendingTake = subject.resumed,
                            .pericopeId = subject.destination.pericopeId,
                            .projectId = subject.destination.projectId,
                            .indexReference = subject.destination.indexReference,
                            .partCount = subject.partCount,
                            .termOptions = termOptions()};
    if (const auto& take = subject.editing) {
        options.filePath = take->filePath;
        options.recordingId = take->id;
        options.initialVerseMarkers = take->verseMarkers;
        options.initialTerms = {take->termDenials, take->termMarks};
        options.initialWaveform = take->waveformSamples.samples();
        options.waveformEnvelopeKnown = take->waveformEnvelopeKnown;
        options.initialDuration = take->duration();
    }
    return options;
}

QString RecorderHosting::editedTakeId() const {
    const auto& take = _open.value().editing;
    return take ? take->id : QString();
}

TermOptions RecorderHosting::termOptions() const {
    const TakeDestination& destination = _open.value().destination;
    const Project* project = _state.projects().projectById(destination.projectId);
    if (!project || _state.collections().isViewingCollection()) {
        return {};
    }
    const QList<ProjectKeyTerm> terms = project->keyTerms.values();
    return {.passage = optionsFor(projectKeyTermsForPassage(terms, destination.indexReference)),
            .all = optionsFor(sortedProjectKeyTerms(terms))};
}

RecorderHost RecorderHosting::host() {
    return {.onSend = [this](SentTake sent) { return store(std::move(sent)); },
            .onCancel = [this] { cancel(); },
            .onDiscardedForUndo = [this](const PendingTake& take) { keepForUndo(take); },
            .onWaveformExtracted = [this](const QList<double>& samples) { keepWaveform(samples); },
            .resolveTermPlaybackRef = resolvedTermPlaybackRef};
}

QCoro::Task<> RecorderHosting::store(SentTake sent) {
    Subject& subject = _open.value();
    if (!subject.editing && subject.newTakeId.isEmpty()) {
        subject.newTakeId = _filing.newTakeId();
    }
    const QString id = subjectTakeId();
    const bool isNew = !subject.editing;
    auto before = subject.refused ? subject.refused->before : _state.takes().recordingById(id);
    try {
        if (subject.editing) {
            co_await guarded(this, _filing.storeEdit(*subject.editing, sent));
        } else {
            co_await guarded(this, _filing.storeNew(id, subject.destination, sent));
        }
    } catch (const SaveException&) {
        const auto filed = _state.takes().recordingById(id);
        if (_open && filed) {
            _open->refused = RefusedSave{.before = std::move(before), .filed = *filed};
        }
        throw;
    }
    close();
    if (isNew) {
        emit takeAdded();
    }
}

QString RecorderHosting::subjectTakeId() const {
    const Subject& subject = _open.value();
    return subject.editing ? subject.editing->id : subject.newTakeId;
}

void RecorderHosting::cancel() {
    // A take emptied after a refused save goes with its folder, and a session put back as it was
    // opened saves nothing: the retry must not save the refused record in their place.
    if (_open) {
        takeBackRefusedSave();
    }
    close();
}

void RecorderHosting::keepForUndo(const PendingTake& take) {
    if (_open) {
        takeBackRefusedSave();
        _discarded = *_open;
        _discard.offer(take);
        emit undoOffered();
    }
}

void RecorderHosting::takeBackRefusedSave() {
    const auto refused = std::exchange(_open->refused, std::nullopt);
    // What was done to the take since the send stays, refused audio and all.
    if (!refused || _state.takes().recordingById(refused->filed.id) != refused->filed) {
        return;
    }
    // Its retry would otherwise save what the user discarded, over the take's own audio.
    if (refused->before) {
        _state.takes().replaceRecording(*refused->before);
    } else {
        _state.takes().forgetRecording(refused->filed.id);
    }
}

void RecorderHosting::keepWaveform(const QList<double>& samples) {
    // After a refused save the stored take names the audio that was sent, which these levels,
    // read from the audio as it was opened, do not draw.
    if (_open && _open->editing && !_open->refused) {
        _open->editing->waveformSamples = Waveform(samples);
        _open->editing->waveformEnvelopeKnown = true;
        _state.takes().setRecordingWaveform(_open->editing->id, samples);
    }
}

} // namespace orvel
