/*
 * Edits one key term through a form that is measured against a baseline, the term as last opened
 * or saved. The setters change only the form and emit changed; save() asks refusal() first and
 * then lets persist() write to the store, flush to the disk, settle the draft and move the
 * baseline, in that order. Work that cannot be saved goes into a draft, which the constructor asks
 * for again the next time. The stored term can change or vanish during any wait, so it is looked
 * up anew through liveTerm() instead of being kept.
 */
#include "services/key_terms/key_term_editor.h"

#include "models/key_terms/key_term_query.h"
#include "models/term_marks/passage_key_terms.h"
#include "providers/key_terms/key_term_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "services/key_terms/active_glossary.h"
#include "services/system/desktop_quit_barrier.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/literals.h"
#include "utils/uuid.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QScopeGuard>

#include <array>

namespace orvel {

namespace {

Q_LOGGING_CATEGORY(logKeyTerms, "orvel.key_terms")

constexpr std::chrono::seconds quitFlushTimeout{30};

} // namespace

// Members are initialized in the order the header declares them, and later ones read earlier ones:
// _termId and _baseline need _existing, _form needs the baseline, and _work needs _projectId. The
// project is fixed here, so switching projects later does not move the term to another glossary.
KeyTermEditor::KeyTermEditor(OrvelAppState& state, const RecordingServices& services,
                             const TermAudioFolders& audioFolders, KeyTermEditorOptions options,
                             ConfirmDiscard confirmDiscard)
    : _state(state),
      _clock(services.clock),
      _confirmDiscard(std::move(confirmDiscard)),
      _existing(std::move(options.existing)),
      _projectId(options.projectId.isEmpty() ? state.projects().activeProjectId()
                                             : options.projectId),
      _termId(_existing ? _existing->id : newUuid()),
      _baseline(_existing),
      _form(TermForm::of(baseline(), std::move(options.passageInView))),
      _work(state, _projectId),
      _playback(services.playback, u"project_key_term_sheet"_s, audioFolders),
      _recorder(services) {
    connect(&_playback, &TermAudioPlayback::changed, this, &KeyTermEditor::changed);
    connect(&_recorder, &TermVoiceRecorder::changed, this, &KeyTermEditor::changed);
    connect(&_recorder, &TermVoiceRecorder::recorded, this,
            [this](RecordTarget target, const QString& path, qint64 durationMs) {
                _work.addRecording(path);
                _form.note(target).audioPath = path;
                _form.note(target).audioDurationMs = durationMs;
                // Until the term is saved, only the draft can bring the recording back after a
                // crash; without it the file would be swept away as nobody's.
                launch(writeDraft());
            });
    connect(&state, &OrvelAppState::changed, this, [this](Topics topics) {
        // Nothing is copied from the state here. The getters read it afresh, so the signal is
        // enough to make a view ask them again.
        if (topics & (Topic::keyTerms | Topic::projects | Topic::identities)) {
            emit changed();
        }
    });
    // Runs on each change, so the hold on the window follows the recordings. followWorkInHand()
    // itself emits nothing, which keeps this from looping.
    connect(this, &KeyTermEditor::changed, this, &KeyTermEditor::followWorkInHand);
    launch(_work.restoreDraft(draftTermId(), std::bind_front(&KeyTermEditor::applyDraft, this)));
}

// Points into _baseline, so the pointer must not be kept across persist(), which replaces that
// value.
const ProjectKeyTerm* KeyTermEditor::baseline() const {
    return _baseline ? &*_baseline : nullptr;
}

bool KeyTermEditor::isProjectActive() const {
    return _state.projects().activeProjectId() == _projectId;
}

// Null as soon as another project is active, even if the term is still stored in its own. For a
// term that was opened from the glossary, refusal() then answers saveFailed.
const ProjectKeyTerm* KeyTermEditor::liveTerm() const {
    return isProjectActive() ? liveKeyTerm(_state, _termId) : nullptr;
}

// The fallback is the copy as it was opened. A new term that a flush has already stored is found
// as the live term, because it keeps _termId, although isNewTerm() still says true.
const ProjectKeyTerm* KeyTermEditor::shownTerm() const {
    const ProjectKeyTerm* live = liveTerm();
    return !live && _existing ? &*_existing : live;
}

// A new term is drafted under "new" until its first save gives it a baseline; from then on its own
// id is the key.
QString KeyTermEditor::draftTermId() const {
    return _baseline ? _baseline->id : u"new"_s;
}

bool KeyTermEditor::mayEdit() const {
    return mayEditActiveGlossary(_state);
}

bool KeyTermEditor::isSourceSideLocked() const {
    const ProjectKeyTerm* term = shownTerm();
    return term && !term->sources.isEmpty();
}

// A running recorder counts as a change before it has delivered any file.
bool KeyTermEditor::isDirty() const {
    return !_recorder.isIdle() || _form.differsFrom(baseline());
}

bool KeyTermEditor::offersPassageRefresh() const {
    const ProjectKeyTerm* term = shownTerm();
    return mayEdit() && term && !term->sources.isEmpty();
}

bool KeyTermEditor::canRefreshPassages() const {
    return offersPassageRefresh() && !isBusy() && !_recorder.isRecording();
}

// Does not ask for changes: an unchanged term can be saved too, and persist() then leaves the
// store alone and only flushes.
bool KeyTermEditor::canSave() const {
    return !isBusy() && !_recorder.isRecording() && !_form.sourceSideOver(shownTerm()).isEmpty();
}

bool KeyTermEditor::canDelete() const {
    return _existing && !isBusy() && !_recorder.isRecording();
}

std::optional<PassageSwitch> KeyTermEditor::passageSwitch() const {
    const QString passage = _form.passageInView.value_or(QString());
    if (passageRangesFromIndexReference(passage).isEmpty()) {
        return std::nullopt;
    }
    const ProjectKeyTerm* term = shownTerm();
    const bool isSeeded = term && seededPassagesOverlapPassage(*term, passage);
    // The user's choice in the form outranks the stored hand-set passages. With a stored hand
    // passage that overlaps and a choice of false, this gives false, and the switch is off unless
    // a source holds it on.
    const bool isByHand =
        _form.passageChoice.value_or(term && handPassagesOverlapPassage(*term, passage));
    return PassageSwitch{passage, isSeeded || isByHand, isSeeded};
}

void KeyTermEditor::setSourceText(const QString& text) {
    _form.sourceText = text;
    emit changed();
}

void KeyTermEditor::setNoteText(RecordTarget target, const QString& text) {
    _form.note(target).text = text;
    emit changed();
}

// A refused switch-off leaves the form as it was, yet changed is still emitted, so that a view
// which already flipped its switch reads passageSwitch() again and turns it back on.
void KeyTermEditor::setAppliesToPassage(bool applies) {
    if (const auto passage = passageSwitch(); passage && passage->isSeeded && !applies) {
        emit noticed(TermEditorNotice::passageFromSource);
    } else {
        _form.passageChoice = applies;
    }
    emit changed();
}

// Stopping works even while the editor is busy; starting needs an idle recorder, so a request for
// one note does nothing while the other is being recorded.
void KeyTermEditor::toggleRecording(RecordTarget target) {
    if (_recorder.isRecording(target)) {
        launch(_recorder.stop());
    } else if (!_busy && _recorder.isIdle()) {
        _playback.stopTermPlayback();
        // Only the window holds what was typed, and a recording takes a while: the draft keeps it
        // should the application be killed meanwhile.
        const bool keepsChanges = isDirty();
        // The dirty state was read before this start, because a running recorder makes isDirty()
        // true and would cause a draft with nothing in it to keep.
        _recorder.start(target);
        if (keepsChanges) {
            launch(writeDraft());
        }
    }
}

QCoro::Task<bool> KeyTermEditor::writeDraft() {
    const bool isKept =
        co_await guarded(this, _work.writeDraft(_form.toDraft(_projectId, draftTermId())));
    // Writing a draft emits no changed, so the hold has to be brought up to date by hand.
    followWorkInHand();
    co_return isKept;
}

void KeyTermEditor::clearAudio(RecordTarget target) {
    TermNote& note = _form.note(target);
    if (_playback.isPlaying(note.audioPath)) {
        _playback.stopTermPlayback();
    }
    // Asked before the note is replaced: note refers into the form, so its path is gone after the
    // next line.
    const bool drafted = _work.isDrafted(note.audioPath);
    note = note.withoutAudio();
    emit changed();
    // The draft would bring back after a crash the recording that the user deleted.
    if (drafted) {
        launch(writeDraft());
    }
}

// The draft is read while the user can already type. What was typed meanwhile, or a save under
// way, wins over it, and false reports that it was not taken.
bool KeyTermEditor::applyDraft(const ProjectKeyTermDraft& draft) {
    if (isDirty() || _busy) {
        return false;
    }
    _form.restore(draft);
    emit changed();
    return true;
}

// Starts from the term as stored now, so that building the form over it keeps what changed
// elsewhere since the opening. Only a term without a live version and without a baseline starts
// blank, with the id chosen in the constructor.
ProjectKeyTerm KeyTermEditor::baseTerm() const {
    if (const ProjectKeyTerm* live = liveTerm()) {
        return *live;
    }
    const Timestamp now = _clock.nowUtc();
    return _baseline.value_or(ProjectKeyTerm{.id = _termId, .createdAt = now, .updatedAt = now});
}

// The checks run from the most to the least basic: the term must still be there, then it needs a
// source label, and only then is that label compared with the others.
std::optional<KeyTermEditor::Refusal> KeyTermEditor::refusal() const {
    if (_existing && !liveTerm()) {
        return Refusal{TermEditorNotice::saveFailed};
    }
    const TermSourceSide source = _form.buildTerm(baseTerm()).term;
    if (source.isEmpty()) {
        return Refusal{TermEditorNotice::sourceRequired};
    }
    const Project* project = _state.projects().projectById(_projectId);
    // A label that did not change passes without the search. If a glossary already holds the same
    // word twice, the notes of either term can still be edited and saved.
    if (!project || (_baseline && isSameTermLabel(source.label, _baseline->term.label))) {
        return std::nullopt;
    }
    // Deleted terms stay in this map with a mark, so they are dropped to free their words. The
    // term itself is dropped as well, or one that a flush had stored would count as its own
    // duplicate.
    QList<ProjectKeyTerm> others = project->keyTerms.values();
    others.removeIf(
        [this](const ProjectKeyTerm& term) { return term.isDeleted() || term.id == _termId; });
    if (auto duplicate = findProjectKeyTermByLabel(others, source.label)) {
        return Refusal{TermEditorNotice::duplicate, std::move(duplicate)};
    }
    return std::nullopt;
}

bool KeyTermEditor::holdsUnfiledRecording() const {
    if (!_recorder.isIdle()) {
        return true;
    }
    const QStringList stored = _baseline ? _baseline->namedAudioPaths() : QStringList();
    return std::ranges::any_of(std::array{RecordTarget::translation, RecordTarget::remark},
                               [&](RecordTarget target) {
                                   const QString& path = _form.note(target).audioPath;
                                   return _work.isUnsaved(path) && !stored.contains(path);
                               });
}

// Repeated calls change nothing: a hold is taken only when there is none, and released once no
// recording needs it.
void KeyTermEditor::followWorkInHand() {
    if (!holdsUnfiledRecording()) {
        _recordingInHand.reset();
    } else if (!_recordingInHand) {
        _recordingInHand = _state.workInHand().hold();
    }
}

QCoro::Task<> KeyTermEditor::save() {
    if (_busy) {
        co_return;
    }
    // Set before the first wait, so that a second save, a deletion or a close request that arrives
    // meanwhile is turned away.
    setBusy(true);
    _playback.stopTermPlayback();
    // A recording that was stopped a moment ago belongs to the term.
    co_await guarded(this, _recorder.stop());

    // Judged after the recorder has stopped, since the form may have changed during that wait.
    const auto refused = refusal();
    if (!refused && co_await guarded(this, persist())) {
        // _busy stays set after success, which keeps further actions off an editor that has
        // finished.
        emit finished();
        co_return;
    }
    // Released before the duplicate is handled, because the user may choose to go on editing.
    setBusy(false);
    if (refused && refused->duplicate) {
        co_await refuseDuplicate(*refused->duplicate);
    } else {
        emit noticed(refused ? refused->reason : TermEditorNotice::saveFailed);
    }
}

QCoro::Task<bool> KeyTermEditor::persist() {
    const ProjectKeyTerm base = baseTerm();
    const ProjectKeyTerm term = _form.buildTerm(base);
    try {
        // After a flush that failed, the store may already hold this term, so that term equals
        // base on the next try. The write is then skipped, but the flush below still runs and can
        // bring it to the disk.
        if (term != base) {
            _state.keyTerms().saveProjectKeyTerm(
                term, _projectId,
                {.requireExisting = _baseline.has_value(),
                 .replaceHandPassages = term.handPassageRefs != base.handPassageRefs});
        }
    } catch (const KeyTermException&) {
        co_return false;
    }
    // The draft may go only once the term is on the disk.
    if (!co_await guarded(this, _state.flush())) {
        co_return false;
    }
    // A new term's drafts share one key, under which another new term's work may wait.
    co_await guarded(this, _baseline ? _work.settleSaved(_baseline->id) : _work.settle());
    // The store's copy is the better baseline, as it is what later comparisons meet. The term
    // built here serves when the project stopped being active during the waits.
    const ProjectKeyTerm* live = liveTerm();
    _baseline = live ? *live : term;
    followWorkInHand();
    co_return true;
}

QCoro::Task<> KeyTermEditor::refuseDuplicate(ProjectKeyTerm existing) {
    // If only the word was typed, nothing is lost by moving to the existing term, so the user is
    // not asked.
    if (_work.hasRecordings() || _form.differsBesidesSourceLabel(baseline())) {
        emit noticed(TermEditorNotice::duplicate);
        // Declining returns to the open editor with the form untouched; the draft is settled only
        // after consent.
        if (!co_await guarded(this, _confirmDiscard())) {
            co_return;
        }
    }
    setBusy(true);
    co_await guarded(this, _work.settle());
    emit finishedAsDuplicate(existing);
}

QCoro::Task<> KeyTermEditor::deleteTerm() {
    if (!_existing || _busy) {
        co_return;
    }
    _playback.stopTermPlayback();
    // A term whose project is no longer active is not deleted; it takes the same path as a store
    // that refuses, down to deleteFailed.
    bool isDeleted = isProjectActive();
    try {
        if (isDeleted) {
            _state.keyTerms().deleteProjectKeyTerm(_termId, _projectId);
        }
    } catch (const KeyTermException&) {
        isDeleted = false;
    }
    setBusy(true);
    // Like a save, a deletion is done only once it is on the disk, and the draft goes only then.
    isDeleted = isDeleted && co_await guarded(this, _state.flush());
    if (!isDeleted) {
        setBusy(false);
        emit noticed(TermEditorNotice::deleteFailed);
        co_return;
    }
    co_await guarded(this, _work.settle());
    emit finished();
}

QCoro::Task<> KeyTermEditor::requestClose() {
    // A refresh ends in a save of the term, which the sheet stays to report.
    if (_closing || isBusy()) {
        co_return;
    }
    // Blocks a second question while the first is open, and tells saveOrWriteDraft() to keep a
    // draft instead of saving. It is cleared only when the user declines.
    _closing = true;
    // Asked before the microphone stops, since a running recording is a change.
    const bool wasDirty = isDirty();
    co_await guarded(this, _recorder.stop());
    if (wasDirty && !co_await guarded(this, _confirmDiscard())) {
        _closing = false;
        co_return;
    }
    setBusy(true);
    // Closing at once must not cost a draft that is still being read.
    if (wasDirty || _work.holdsDraft()) {
        co_await guarded(this, _work.settle());
    }
    emit finished();
}

// Callers that arrive during a flush share its result instead of starting another; a settled one
// is replaced. The promise is stored before the work is launched, so the task is right even if the
// flush ends at once.
QCoro::Task<bool> KeyTermEditor::flushForLifecycle() {
    if (!_flush || _flush->isSettled()) {
        launch(runFlush(_flush.emplace()));
    }
    return _flush->task();
}

QCoro::Task<> KeyTermEditor::runFlush(Promise<bool> done) {
    // An editor that goes meanwhile has no work left to lose.
    bool isSafe = true;
    // Reads isSafe when the coroutine ends, by whatever way, so that those waiting for the flush
    // always get an answer.
    const auto announce = qScopeGuard([&] { done.resolve(isSafe); });
    isSafe = co_await saveOrWriteDraft();
}

QCoro::Task<bool> KeyTermEditor::saveOrWriteDraft() {
    co_await guarded(this, _recorder.stop());
    // By now the recorder has stopped, so a fresh recording is in the form and counts as a change.
    if (_busy || !isDirty()) {
        co_return true;
    }
    // While the user is being asked whether to discard the changes, they are not saved for good.
    if (!_closing && !refusal()) {
        _playback.stopTermPlayback();
        setBusy(true);
        const bool isSaved = co_await guarded(this, persist());
        // Cleared even after a success, unlike in save(): the user may come back to this editor
        // and go on.
        setBusy(false);
        if (isSaved) {
            co_return true;
        }
    }
    // Reached when saving is refused, fails, or the discard question is open. Notes without a
    // source label, for example, give sourceRequired and are kept as a draft.
    co_return co_await writeDraft();
}

bool KeyTermEditor::holdExit(DesktopQuitBarrier& barrier) {
    // A form can be clean while its exit flush still runs, so a running flush holds the exit as
    // well.
    if (!_exitFlush.isRunning() && !isDirty()) {
        return false;
    }
    _exitFlush.hold(this, barrier, [this] { return flushForExit(); }, quitFlushTimeout);
    return true;
}

QCoro::Task<bool> KeyTermEditor::flushForExit() {
    // Joins a lifecycle flush that is already running, so the two do not write the same work
    // twice.
    const bool isKept = co_await guarded(this, flushForLifecycle());
    if (!isKept) {
        emit noticed(TermEditorNotice::saveFailed);
    }
    co_return isKept;
}

QCoro::Task<> KeyTermEditor::refreshPassages(TermPassageSources load) {
    if (isBusy() || !mayEdit()) {
        co_return;
    }
    const ProjectKeyTerm* live = liveTerm();
    if (!live) {
        emit noticed(TermEditorNotice::saveFailed);
        co_return;
    }
    _refreshing = true;
    emit changed();
    // The guard also runs when this coroutine ends after the editor is gone, hence the QPointer
    // instead of this.
    const auto done = qScopeGuard([self = QPointer(this)] {
        if (self) {
            self->_refreshing = false;
            emit self->changed();
        }
    });
    try {
        const TermPassageLookup lookup = co_await guarded(this, load(*live));
        // The term may have changed during the wait: the refresh applies to it as it is now.
        live = liveTerm();
        if (!live) {
            emit noticed(TermEditorNotice::saveFailed);
            co_return;
        }
        const TermPassageRefresh refresh = refreshSeededTermPassages(lookup, *live);
        switch (refresh.status) {
        // The early returns leave the clearing of _refreshing to the guard above.
        case TermPassageRefreshStatus::sourceUnavailable:
            emit noticed(TermEditorNotice::refreshSourceMissing);
            co_return;
        case TermPassageRefreshStatus::unchanged:
            emit noticed(TermEditorNotice::passagesUnchanged);
            co_return;
        case TermPassageRefreshStatus::updated:
            break;
        }
        _state.keyTerms().saveProjectKeyTerm(
            refresh.term, _projectId, {.requireExisting = true, .replaceSeededPassages = true});
        if (!co_await guarded(this, _state.flush())) {
            emit noticed(TermEditorNotice::saveFailed);
            co_return;
        }
        emit noticed(TermEditorNotice::passagesUpdated);
    } catch (const std::exception& error) {
        qCWarning(logKeyTerms) << "The passages of a term could not be refreshed:" << error.what();
        emit noticed(TermEditorNotice::saveFailed);
    }
}

void KeyTermEditor::setBusy(bool busy) {
    _busy = busy;
    emit changed();
}

} // namespace orvel
