/*
 * Builds the parts of an editing session around its own copy of the take and links them to the
 * application state. Texts are shared by playback, marking, dictation and transfer, so an edit in
 * one part reaches the others through its signals. Store changes renew the copy, and leaving the
 * translate tab pauses playback. Both saves pass the edit to the take store, and the one off the
 * thread holds back the following of the store until it is done.
 */
#include "services/section_text/section_text_editor.h"

#include "models/take_merge/take_edits.h"
#include "models/term_marks/term_mark_edits.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/collection_store.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "services/playback/playback_services.h"
#include "utils/async.h"
#include "utils/literals.h"

namespace orvel {

namespace {

/// Only a back translator places markers here: the others have the recorder for that.
VerseChipLayout editableChips(OrvelAppState& state, const TranslationRecording& take) {
    const Project* project = state.projects().activeProject();
    if (!project || project->bundleType != BundleType::backTranslation) {
        return {};
    }
    // The part count is known only for the selected passage, so a take of another passage is laid
    // out with 0.
    const auto passage = state.selection().selectedPericope();
    const bool isSelected = passage && passage->id == take.pericopeId;
    return VerseChipLayout::forPassage(take.indexReference,
                                       isSelected ? passage->partCount.value_or(0) : 0);
}

// Playback and dictation of a session are both given this id.
QString playbackOwnerIdFor(const TranslationRecording& take) {
    return "verseTextSheet:"_L1 + take.id;
}

} // namespace

// The order of the members matters: sectionsOfTake() already reads _take and _chipLayout while
// _texts is being built, and the later parts keep references to the earlier ones. Playback refers
// to _take itself, so a renewed take reaches it without a call.
SectionTextEditor::SectionTextEditor(const Services& services, TranslationRecording take,
                                     const QString& initialType, bool readOnly)
    : _state(services.state),
      _take(std::move(take)),
      _readOnly(readOnly),
      _chipLayout(readOnly ? VerseChipLayout() : editableChips(_state, _take)),
      _texts(sectionsOfTake(),
             sectionTextKindFromCode(
                 initialType.isEmpty() ? _state.settings().defaultVerseTextType() : initialType)),
      _playback(services.playback, playbackOwnerIdFor(_take), _take, _texts),
      _marking(_chipLayout, _texts, _playback),
      _dictation(services.speech, services.playback.coordinator(), playbackOwnerIdFor(_take),
                 _texts, _playback),
      _transfer(services.files, _state.projects(), _take, _texts),
      _tab(_state.settings().currentTabIndex()) {
    // Any navigation or marker change ends the walk through a term's marks, so the next request
    // starts from the playhead again.
    const auto restartTermWalk = [this] { _lastTermMark.reset(); };
    connect(&_playback, &SectionPlayback::navigated, this, restartTermWalk);
    connect(&_marking, &SectionMarking::changed, this, restartTermWalk);
    connect(&_state, &OrvelAppState::changed, this, [this](Topics topics) {
        if (topics.testFlag(Topic::takes)) {
            followStoredTake();
        }
        followTab();
    });
}

bool SectionTextEditor::isWholeTakeLayout() const {
    return !_marking.canEditMarkers() && isWholeTakeVerseTextLayout(_texts.markers());
}

bool SectionTextEditor::offersVoiceTyping() const {
    return !_readOnly && _dictation.isAvailable(_state.settings().uiLanguage());
}

void SectionTextEditor::selectKind(SectionTextKind kind) {
    _texts.setKind(kind);
    _state.settings().setDefaultVerseTextType(codeOf(kind));
}

void SectionTextEditor::toggleVoiceTyping(int index) {
    if (!_readOnly) {
        launch(_dictation.toggle(index, _state.settings().uiLanguage()));
    }
}

QList<QList<VerseTextTermChipGroup>> SectionTextEditor::termChipGroups() const {
    if (_state.collections().isViewingCollection()) {
        return {};
    }
    return termMarksByVerse(_take.durationMs, _texts.markerOffsets(), _take.termMarks);
}

void SectionTextEditor::seekToTerm(const VerseTextTermChipGroup& group) {
    // Only a repeat of the same term passes on the previous mark; another term starts afresh.
    const bool walksOn = _lastTermMark && _lastTermMark->termId == group.termId;
    const auto previousMs = walksOn ? std::optional(_lastTermMark->positionMs) : std::nullopt;
    if (const auto target =
            termChipSeekTarget(group.marks, _playback.positionMs(), previousMs, group.termId)) {
        _playback.seekTo(target->positionMs);
        // Must follow seekTo(), which emits navigated and so resets this field. Set earlier, it
        // would be lost and the walk would never get past its first step.
        _lastTermMark = target;
    }
}

bool SectionTextEditor::save() {
    return !_readOnly && _state.takes().setRecordingVerseText(_take.id, _texts.edit());
}

QCoro::Task<bool> SectionTextEditor::saveOffThread() {
    if (_readOnly || _isSaving) {
        co_return false;
    }
    // Set before the store is called, so that followStoredTake() skips the change this save
    // causes, and a second save is refused meanwhile.
    _isSaving = true;
    const bool saved = co_await guarded(
        this, _state.takes().setRecordingVerseTextOffThread(_take.id, _texts.edit()));
    // Cleared before followStoredTake(), which would otherwise return at once. After a failed
    // save, that call catches up with changes skipped during the wait.
    _isSaving = false;
    if (!saved) {
        followStoredTake();
    }
    co_return saved;
}

SectionTexts::Markers SectionTextEditor::sectionsOfTake() const {
    // With no markers and no chips to place any, one section from verse 1 stands for the take.
    // Where chips exist the list stays empty, ready for the first tap.
    if (_take.verseMarkers.isEmpty() && _chipLayout.verses.isEmpty()) {
        return {TranslationVerseMarker{.verseStart = 1}};
    }
    return _take.verseMarkers;
}

void SectionTextEditor::followStoredTake() {
    // Reading back thousands of sections just saved would hold the window for nothing: the
    // session ends with the save.
    if (_isSaving) {
        return;
    }
    const auto stored = _state.takes().recordingById(_take.id);
    if (!stored || *stored == _take) {
        return;
    }
    // Compared before the copy is overwritten. A change elsewhere in the take, such as its term
    // marks, then leaves the texts being edited alone.
    const bool markersChanged = stored->verseMarkers != _take.verseMarkers;
    _take = *stored;
    if (markersChanged) {
        _texts.followStoredMarkers(sectionsOfTake());
    }
    emit takeChanged();
}

void SectionTextEditor::followTab() {
    const int tab = _state.settings().currentTabIndex();
    // The stored tab is updated on every call, but only the step away from translate pauses. A
    // settings change within that tab leaves the sound playing.
    if (std::exchange(_tab, tab) == tabIndex::translate && tab != tabIndex::translate) {
        _playback.pause();
    }
}

} // namespace orvel
