/*
 * Gathers the reference audio that can be played beside the recorder: pinned references, affirmed
 * source takes, Bible passages, guide steps, two kinds of notes and the passage's own takes.
 * compose() runs the whole chain: it starts readers that need loading, collects what is ready now,
 * removes duplicates and unpinned entries, and writes the result back to the store. Loading and
 * long note texts finish later and are announced by contentChanged, after which composing again
 * picks them up. `_syncing` holds the readers with a load begun, and the stored languages tell
 * when the interface language calls for another one.
 */
#include "services/translate/translate_references.h"

#include "l10n/app_localizations.h"
#include "l10n/display_text.h"
#include "models/content/content_languages.h"
#include "models/notes/otn_records.h"
#include "models/notes/translation_note_records.h"
#include "models/takes/translation_recording.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/selection/reference_audio_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "scripture/reference_format.h"
#include "services/readers/bible/bible_service.h"
#include "services/readers/guides/fia_content_service.h"
#include "services/readers/notes/notes_text_reading.h"
#include "services/readers/notes/otn_content_service.h"
#include "services/readers/notes/translation_notes_service.h"
#include "services/readers/refresh/pending_content_refreshes.h"
#include "services/translate/take_list.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "utils/ordered_map.h"
#include "utils/text.h"

#include <QtMath>

#include <algorithm>

namespace orvel {

// The height left once the selector, if shown, and the recorder's minimum are taken off, held
// between 0 and the cap. A missing or infinite height sets no limit of its own, so the full cap
// applies. Too little room gives 0, not a negative height.
int referenceHeightCapForStack(bool selectorShown, std::optional<double> availableHeight) {
    if (!availableHeight || !qIsFinite(*availableHeight)) {
        return referencePlayerHeightCap;
    }
    const double left = *availableHeight - (selectorShown ? referenceSelectorHeight : 0) - 1 -
                        recorderMinimumHeight;
    return int(std::clamp(left, 0.0, double(referencePlayerHeightCap)));
}

// Two references are the same when their key() agrees. compose() needs this because a pinned
// reference can arrive twice, once from the store and once from its reader.
QList<ReferenceAudio> dedupeReferenceAudios(const QList<ReferenceAudio>& references) {
    OrderedMap<QString, ReferenceAudio> byKey;
    for (const ReferenceAudio& reference : references) {
        byKey.insert(reference.key(), reference);
    }
    return byKey.values();
}

// Takes are kept whether pinned or not and move to the end; anything else must be pinned. The
// order within both groups is kept: take A, pinned B, unpinned C, take D becomes B, A, D.
QList<ReferenceAudio>
filterReferenceAudiosForTranslate(const QList<ReferenceAudio>& references,
                                  const std::function<bool(const ReferenceAudio&)>& isPinned) {
    QList<ReferenceAudio> kept;
    QList<ReferenceAudio> takes;
    for (const ReferenceAudio& reference : references) {
        if (reference.type == ReferenceKind::recording) {
            takes.append(reference);
        } else if (isPinned(reference)) {
            kept.append(reference);
        }
    }
    return kept + takes;
}

ReferenceAudio buildScriptureReferenceAudio(const ScripturePassage& passage,
                                            const std::optional<BibleTranslationInfo>& info) {
    ReferenceAudio reference = scripturePin(passage, info);
    // Checked first because first() must not be called on an empty list. The reference's URL is
    // that of the first segment alone; the whole passage travels along with it.
    if (passage.hasAudio()) {
        reference.audioUrl = passage.audioSegments.first().audioUrl;
    }
    reference.passage = passage;
    reference.translationInfo = info;
    reference.contentLanguage = info ? info->language : QString();
    return reference;
}

// Makes one reference for each text step, in the order of the guides and of their steps. A guide
// without text steps adds nothing.
QList<ReferenceAudio> buildFiaReferenceAudios(const QList<FiaPericope>& pericopes) {
    QList<ReferenceAudio> references;
    for (const FiaPericope& pericope : pericopes) {
        for (qsizetype index = 0; index < pericope.textSteps.size(); ++index) {
            references.append(fiaStepReference(pericope, index));
        }
    }
    return references;
}

namespace {

/// A reference that plays a take.
ReferenceAudio takeReferenceAudio(ReferenceKind kind, const TranslationRecording& take) {
    return {.type = kind, .sourceId = take.id, .audioUrl = take.filePath, .recording = take};
}

} // namespace

// The label joins whichever of project, take name and reference are present, and falls back to the
// resources label when all are missing. The badge carries the project, so the subtitle leaves it
// out: project "Team A" and reference "Luke 2:1-7" without a take name give the badge "Team A" and
// the subtitle "Luke 2:1-7".
ReferenceAudio sourceReferenceAudio(const TranslationRecording& take, const SourceNaming& naming) {
    // The names come from whoever recorded it and from their project, and must neither turn the
    // text beside them around nor run to megabytes on the card and the chip.
    const QString project = plainName(naming.projectName);
    const QString label = shownTakeName(take).value_or(QString());
    ReferenceAudio reference = takeReferenceAudio(ReferenceKind::source, take);
    reference.label = joinPresent({project, label, naming.formattedReference});
    if (reference.label.isEmpty()) {
        reference.label = naming.resourcesLabel;
    }
    reference.badgeLabel = project.isEmpty() ? naming.resourcesLabel : project;
    reference.subtitle = joinPresent({label, naming.formattedReference});
    return reference;
}

QList<ReferenceAudio> recordingReferenceAudios(const TakeList& takes, const QString& editingTakeId,
                                               const AppLocalizations& l10n) {
    QList<ReferenceAudio> references;
    // A take is named by the number that the list of takes shows for it, which counts the named
    // takes and the one being edited as well.
    int number = 0;
    for (const TranslationRecording& take : takes) {
        if (take.isSource()) {
            continue;
        }
        // Counted before the edited take is skipped, so with three unnamed takes and the second
        // being edited, the others are still numbers 1 and 3. Source takes are skipped earlier and
        // use up no number.
        ++number;
        if (take.id == editingTakeId) {
            continue;
        }
        // Named as the list names it, so that a name of nothing visible gives way to the number,
        // and without the marks that would turn its length around.
        ReferenceAudio reference = takeReferenceAudio(ReferenceKind::recording, take);
        reference.label =
            printableName(shownTakeName(take).value_or(l10n.recordingNumber(number))) + u" ("_s +
            take.durationFormatted() + u')';
        references.append(std::move(reference));
    }
    return references;
}

TranslateReferences::TranslateReferences(OrvelAppState& state, TranslateReferenceReaders readers)
    : _state(state), _readers(readers) {
    // The languages are noted at the start so that ensureReaderLanguages sees a difference only
    // after the interface language has changed. Nothing is loaded here; the first compose() starts
    // that.
    const QString language = _state.settings().uiLanguage();
    _fiaLanguage = FiaContentService::fiaLanguageFor(language);
    _otnLanguage = OtnContentService::otnLanguageFor(language);
    _translationNotesLanguage = TranslationNotesService::translationNotesLanguageFor(language);
    // Long note texts are prepared apart from compose(). Passing the signal on tells listeners
    // that composing again can now include them.
    connect(&_notesPreparation, &NotesPreparation::prepared, this,
            &TranslateReferences::contentChanged);
}

// Answers with what is ready at the time of the call and does not wait for loads it has started.
// It also changes state: it may launch loads, requests note texts and replaces the store's
// available references.
QList<ReferenceAudio> TranslateReferences::compose(const QString& editingTakeId,
                                                   const AppLocalizations& l10n) {
    const auto passage = _state.selection().selectedPericope();
    const QString indexReference = passage ? passage->indexReference : QString();
    ensureReaderLanguages(indexReference);
    ReferenceAudioStore& store = _state.referenceAudio();

    QList<ReferenceAudio> offered;
    // Carries pinned references over from the last list, so a pin stays even while its reader is
    // not loaded or has nothing for this passage. Old takes are left behind, because the current
    // ones are added afresh further down.
    for (const ReferenceAudio& reference : store.availableReferenceAudios()) {
        if (reference.type != ReferenceKind::recording && store.isReferenceAudioPinned(reference)) {
            offered.append(reference);
        }
    }
    const QString uiLanguage = _state.settings().uiLanguage();
    for (const TranslationRecording& take : _state.takes().affirmedSourcesForCurrentPericope()) {
        offered.append(sourceReferenceAudio(
            take, {.projectName = _state.projects().resolveProjectName(take.projectId),
                   .formattedReference =
                       formatIndexReference(take.indexReference, uiLanguage).value_or(QString()),
                   .resourcesLabel = l10n.sourceBadge()}));
    }
    offered += scriptureReferences(indexReference);
    if (_readers.guides && _readers.guides->isLoaded() && !indexReference.isEmpty()) {
        offered +=
            buildFiaReferenceAudios(_readers.guides->findOverlappingPericopes(indexReference));
    }
    // Both note methods add to this list, and read() then gets the requests of both at once.
    // Clearing it first keeps requests for an earlier passage from being made again.
    _pendingNotesTexts.clear();
    offered += otnReferences(indexReference);
    offered += translationNotesReferences(indexReference);
    _notesPreparation.read(_pendingNotesTexts);
    offered += recordingReferenceAudios(_state.takes().currentRecordings(), editingTakeId, l10n);

    // Pins are checked here for everything but takes, so whatever the readers offered unpinned is
    // dropped only at this point.
    const QList<ReferenceAudio> references = filterReferenceAudiosForTranslate(
        dedupeReferenceAudios(offered), [&store](const ReferenceAudio& reference) {
            return store.isReferenceAudioPinned(reference);
        });
    // Closes the circle: the next compose() picks its pinned references from this list.
    store.setAvailableReferenceAudios(references);
    return references;
}

QList<ReferenceAudio>
TranslateReferences::scriptureReferences(const QString& indexReference) const {
    QList<ReferenceAudio> references;
    BibleService* bible = _readers.bible;
    // A reader may be absent altogether, so the pointer is checked before isLoaded(). Without a
    // reference there is no passage to look up.
    if (!bible || !bible->isLoaded() || indexReference.isEmpty()) {
        return references;
    }
    for (const ScripturePassage& passage :
         bible->findAllPassages(indexReference, _state.settings().uiLanguage())) {
        references.append(
            buildScriptureReferenceAudio(passage, bible->translationInfo(passage.translation)));
    }
    return references;
}

namespace {

/// The groups with text to read, as references. A long group whose text is not known yet is left
/// out, and asked for in `pending`.
template <typename Group>
QList<ReferenceAudio> noteReferences(const QList<Group>& groups, ReferenceKind type,
                                     NotesTextCache& texts, QList<NotesTextRequest>& pending) {
    QList<ReferenceAudio> references;
    for (const Group& group : groups) {
        // The same options serve the check, the request and the reading, so the text asked for is
        // the one looked up when composing again.
        const NotesTextOptions options{.contentLanguage = group.language,
                                       .dropOriginalScripts = true};
        if (readsApart(texts, group.combinedHtml, options)) {
            pending.append({.html = group.combinedHtml, .options = options});
            continue;
        }
        const QString spoken = texts.notesPlainText(group.combinedHtml, options);
        // Markup that leaves nothing but white space would give a reference with nothing to speak,
        // so the group is skipped.
        if (spoken.trimmed().isEmpty()) {
            continue;
        }
        ReferenceAudio reference;
        reference.type = type;
        reference.sourceId = notesSourceId(group.language, group.reference);
        reference.label = group.label;
        reference.speakableText = spoken;
        reference.html = group.combinedHtml;
        reference.contentLanguage = group.language;
        reference.dropOriginalScripts = true;
        references.append(std::move(reference));
    }
    return references;
}

} // namespace

QList<ReferenceAudio> TranslateReferences::otnReferences(const QString& indexReference) {
    // Begun before the checks, so the scope follows the passage and interface language even when
    // no notes are found. The other note method begins the same one, as they share the cache.
    _notesText.beginScope({indexReference, _state.settings().uiLanguage()});
    if (!_readers.otn || !_readers.otn->isLoaded() || indexReference.isEmpty()) {
        return {};
    }
    const auto notes = _readers.otn->findNotesForPassage(indexReference);
    if (notes.isEmpty()) {
        return {};
    }
    return noteReferences(_notesPreparation.groups(notes), ReferenceKind::otn, _notesText,
                          _pendingNotesTexts);
}

QList<ReferenceAudio>
TranslateReferences::translationNotesReferences(const QString& indexReference) {
    _notesText.beginScope({indexReference, _state.settings().uiLanguage()});
    if (!_readers.translationNotes || !_readers.translationNotes->isLoaded() ||
        indexReference.isEmpty()) {
        return {};
    }
    const auto notes = _readers.translationNotes->findNotesForPassage(indexReference);
    return notes.isEmpty()
               ? QList<ReferenceAudio>{}
               : noteReferences(_notesPreparation.groups(notes), ReferenceKind::translationNotes,
                                _notesText, _pendingNotesTexts);
}

// Called at the start of every compose(), so it must not start the same load twice. `_syncing`
// prevents that for a reader that is not loaded yet, and the noted language does so for a change
// of language.
void TranslateReferences::ensureReaderLanguages(const QString& indexReference) {
    const QString uiLanguage = _state.settings().uiLanguage();
    // Takes no language here, unlike the readers below, so a change of interface language does not
    // load it again; the language is passed when passages are looked up.
    if (BibleService* bible = _readers.bible;
        bible && !bible->isLoaded() && !_syncing.contains(bible)) {
        _syncing.insert(bible);
        launch(follow(bible, bible->initialize()));
    }
    if (FiaContentService* guides = _readers.guides) {
        const QString language = FiaContentService::fiaLanguageFor(uiLanguage);
        // A new language starts a load even while an earlier one is under way, since otherwise the
        // reader could settle on the old language.
        if ((!guides->isLoaded() && !_syncing.contains(guides)) || _fiaLanguage != language) {
            // Noted at launch and not on completion: a compose() that runs in the meantime then
            // finds no difference and starts nothing.
            _fiaLanguage = language;
            _syncing.insert(guides);
            launch(
                follow(guides, syncSharedContentLanguage(
                                   guides->isLoaded(), [&] { return guides->initialize(language); },
                                   [&] { return guides->refresh(language); })));
        }
    }
    if (OtnContentService* otn = _readers.otn) {
        const QString language = OtnContentService::otnLanguageFor(uiLanguage);
        if ((!otn->isLoaded() && !_syncing.contains(otn)) || _otnLanguage != language) {
            // The cached note texts belong to the scope, so it is set to the new interface
            // language before the notes are loaded in it.
            _notesText.beginScope({indexReference, uiLanguage});
            _otnLanguage = language;
            _syncing.insert(otn);
            launch(follow(otn, syncSharedContentLanguage(
                                   otn->isLoaded(), [&] { return otn->initialize(language); },
                                   [&] { return otn->refresh(language); })));
        }
    }
    if (TranslationNotesService* notes = _readers.translationNotes) {
        const QString language = TranslationNotesService::translationNotesLanguageFor(uiLanguage);
        if ((!notes->isLoaded() && !_syncing.contains(notes)) ||
            _translationNotesLanguage != language) {
            _notesText.beginScope({indexReference, uiLanguage});
            _translationNotesLanguage = language;
            _syncing.insert(notes);
            launch(follow(notes, syncSharedContentLanguage(
                                     notes->isLoaded(), [&] { return notes->initialize(language); },
                                     [&] { return notes->refresh(language); })));
        }
    }
}

// After a failure the reader stays in `_syncing` and contentChanged is not emitted, so composing
// again does not repeat a failing load over and over. reloadReferenceServices empties the set and
// so allows another attempt.
QCoro::Task<> TranslateReferences::follow(const QObject* reader, QCoro::Task<> load) {
    try {
        co_await guarded(this, std::move(load));
    } catch (const std::exception&) {
        // A reader that could not load offers nothing; the next visit of the tab tries again.
        co_return;
    }
    // Removed before the signal, so a listener that composes at once finds the reader no longer
    // marked as loading.
    _syncing.remove(reader);
    emit contentChanged();
}

void TranslateReferences::reloadReferenceServices() {
    // Lets the next compose() start loads again for readers that are still not loaded, including
    // those whose last attempt failed.
    _syncing.clear();
    const QString uiLanguage = _state.settings().uiLanguage();
    // Brought up to date before reload(), which passes these languages on.
    _fiaLanguage = FiaContentService::fiaLanguageFor(uiLanguage);
    _otnLanguage = OtnContentService::otnLanguageFor(uiLanguage);
    _translationNotesLanguage = TranslationNotesService::translationNotesLanguageFor(uiLanguage);
    // reload() dereferences these three, so it must not run without them. The other readers are
    // passed as pointers.
    if (_readers.guides && _readers.storage && _readers.fingerprints) {
        launch(reload());
    }
}

QCoro::Task<> TranslateReferences::reload() {
    std::vector<QCoro::Task<>> reloads =
        co_await guarded(this, pendingContentRefreshes({.guides = *_readers.guides,
                                                        .sourceText = _readers.bible,
                                                        .otn = _readers.otn,
                                                        .notes = _readers.translationNotes,
                                                        .fiaLanguage = _fiaLanguage,
                                                        .otnLanguage = _otnLanguage,
                                                        .notesLanguage = _translationNotesLanguage},
                                                       *_readers.storage, *_readers.fingerprints));
    // With nothing to refresh there is no signal, which spares listeners a needless compose().
    if (reloads.empty()) {
        co_return;
    }
    // The refreshes are awaited one after another, and a single signal after the last covers them
    // all.
    for (auto& task : reloads) {
        co_await guarded(this, std::move(task));
    }
    emit contentChanged();
}

} // namespace orvel
