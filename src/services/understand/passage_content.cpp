/*
 * Gathers what the study list shows for one passage, together with the references the passage
 * offers elsewhere, in one synchronous pass. findPassageContent opens the scope of the notes
 * texts, fills the lists from the readers and the takes, and builds references from those lists.
 * Only then does it narrow the lists to pinned items and work out the sections. The order matters:
 * references come from the lists before the pin filter, while the sections count what is left
 * after it. Notes that are too long to convert at once are left out and handed back as pending, so
 * a later call can include them.
 */
#include "services/understand/passage_content.h"

#include "l10n/app_localizations.h"
#include "models/content_text/notes_text_cache.h"
#include "providers/images/image_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/collection_store.h"
#include "providers/projects/project_store.h"
#include "providers/selection/reference_audio_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "scripture/reference_format.h"
#include "services/assist_reports/passage_explanations.h"
#include "services/readers/articles/dictionary_content_service.h"
#include "services/readers/bible/bible_service.h"
#include "services/readers/guides/fia_content_service.h"
#include "services/readers/notes/notes_preparation.h"
#include "services/readers/notes/otn_content_service.h"
#include "services/readers/notes/translation_notes_service.h"
#include "services/readers/refresh/installed_content.h"
#include "services/translate/translate_references.h"
#include "utils/async.h"

namespace orvel {
namespace {

// Serves both kinds of note group, which share the fields read here. The id is made from language
// and reference, so the same notes in another language are another reference with a pin of their
// own. keepOnlyPinned builds the same kind and id without the text; change the two together, or
// pinned notes drop out of the pinned-only list.
template <typename Group>
ReferenceAudio notesReferenceOf(const Group& group, ReferenceKind kind, NotesTextCache& texts) {
    return {.type = kind,
            .sourceId = notesSourceId(group.language, group.reference),
            .label = group.label,
            .speakableText =
                texts.notesPlainText(group.combinedHtml, {.contentLanguage = group.language}),
            .html = group.combinedHtml,
            .contentLanguage = group.language,
            .dropOriginalScripts = true};
}

/// The groups with text to read. A long group whose text is not known yet is left out, and asked
/// for in `pending`.
template <typename Group>
QList<Group> groupsWithText(const QList<Group>& groups, NotesTextCache& texts,
                            QList<NotesTextRequest>& pending) {
    QList<Group> kept;
    for (const Group& group : groups) {
        // The same options as in notesReferenceOf, so the text tested here is the text that the
        // reference will speak.
        const NotesTextOptions options{.contentLanguage = group.language};
        // Has to be asked before notesPlainText, which converts on the calling thread: a long
        // group must not get that far.
        if (readsApart(texts, group.combinedHtml, options)) {
            // Appended, not assigned, because both kinds of notes collect their requests in one
            // list.
            pending.append({.html = group.combinedHtml, .options = options});
        } else if (!texts.notesPlainText(group.combinedHtml, options).trimmed().isEmpty()) {
            // A group whose HTML comes down to blanks ends up in neither list, so it gets no card
            // and no reference.
            kept.append(group);
        }
    }
    return kept;
}

// Keeps the items whose reference is pinned, in their old order. The result is a new list, so
// callers can assign it back to the list they passed in.
template <typename Item, typename ReferenceOf>
QList<Item> onlyPinned(const QList<Item>& items, const ReferenceAudioStore& pins,
                       ReferenceOf referenceOf) {
    QList<Item> kept;
    for (const Item& item : items) {
        if (pins.isReferenceAudioPinned(referenceOf(item))) {
            kept.append(item);
        }
    }
    return kept;
}

/// What the sections depend on beyond the lists that the view shows.
struct PassageFinds {
    // The source takes before the pin filter; `found.sources` receives only those that the view
    // shows.
    TakeList sources;
    // Says only that images exist. Whether they show also depends on `pinnedOnly`.
    bool hasImages = false;
    // Settled before the pin filter, so a passage whose content is merely unpinned does not count
    // as empty.
    bool nothingFound = false;
};

/// Fills the lists of `found` from the installed content and the takes.
PassageFinds findInstalled(const PassageContentSources& content, UnderstandPassageContent& found) {
    const InstalledContent& readers = content.readers;
    OrvelAppState& state = content.state;
    NotesTextCache& notesText = content.notesText;
    // Must be set before this function runs, since the readers search by it.
    const QString& range = found.indexReference;
    found.biblePassages = readers.bible.findAllPassages(range, state.settings().uiLanguage());
    found.guidePericopes = readers.guides.findOverlappingPericopes(range);
    // The ungrouped notes stay in locals because `nothingFound` needs them after grouping and the
    // text check have left some out.
    const QList<OtnNote> translatorNotes = readers.translatorNotes.findNotesForPassage(range);
    const QList<TranslationNote> translationNotes =
        readers.translationNotes.findNotesForPassage(range);
    // Groups can be missing for two passing reasons: the notes are still being grouped by a
    // worker, or a long text is not converted yet. Only the second leaves a request in
    // `pendingNotesTexts`.
    found.translatorNoteGroups = groupsWithText(content.notesPreparation.groups(translatorNotes),
                                                notesText, found.pendingNotesTexts);
    found.translationNoteGroups = groupsWithText(content.notesPreparation.groups(translationNotes),
                                                 notesText, found.pendingNotesTexts);
    found.dictionaryEntries = readers.dictionary.findEntriesForPassage(range);
    found.translationWords = readers.translationWords.findEntriesForPassage(range);
    // The takes are asked for without a range: they follow the store's own current pericope. The
    // pericope given to findPassageContent must therefore be the selected one, or the takes and
    // the texts would belong to different passages.
    PassageFinds finds{.sources = state.takes().affirmedSourcesForCurrentPericope()};
    found.deletedSources = state.takes().deletedSourcesForCurrentPericope();
    finds.hasImages = !state.images().imageReferencesForPassage(range, found.pericope.id).isEmpty();

    // Notes without text to read still count as found: the passage has resources, and the prompt
    // to download some would mislead.
    finds.nothingFound = found.biblePassages.isEmpty() && found.guidePericopes.isEmpty() &&
                         translatorNotes.isEmpty() && translationNotes.isEmpty() &&
                         found.dictionaryEntries.isEmpty() && found.translationWords.isEmpty() &&
                         finds.sources.isEmpty() && found.deletedSources.isEmpty() &&
                         !finds.hasImages;
    return finds;
}

/// Registers every source take and lists those that the view shows.
void addSourceReferences(const PassageContentSources& content, bool pinnedOnly,
                         const TakeList& sources, UnderstandPassageContent& found) {
    OrvelAppState& state = content.state;
    const QString uiLanguage = state.settings().uiLanguage();
    const ReferenceAudioStore& pins = state.referenceAudio();
    const QString resources = content.l10n.sourceBadge();
    for (const TranslationRecording& take : sources) {
        // A take whose reference cannot be formatted is still listed, with an empty string in that
        // place.
        ReferenceAudio reference = sourceReferenceAudio(
            take, {.projectName = state.projects().resolveProjectName(take.projectId),
                   .formattedReference =
                       formatIndexReference(take.indexReference, uiLanguage).value_or(QString()),
                   .resourcesLabel = resources});
        // Written for the passage on view as well as for the take, so it has to be made again when
        // the passage changes.
        reference.subtitle =
            sourceRecordingSubtitleForDisplay(take, found.indexReference, uiLanguage);
        // Every source is offered, whether the list shows it or not.
        found.references.append(reference);
        // The two lists grow together, so an index means the same take in both. With three takes
        // of which one is pinned, a pinned-only view gets three entries in `references` but one in
        // `sources` and one in `sourceReferences`.
        if (!pinnedOnly || pins.isReferenceAudioPinned(reference)) {
            found.sources.append(take);
            found.sourceReferences.append(std::move(reference));
        }
    }
}

/// Registers the scripture, steps, notes and explanation that an ancient-text project studies.
void addAncientReferences(const PassageContentSources& content, bool isOnline,
                          UnderstandPassageContent& found) {
    // Runs before keepOnlyPinned, so what the user has not pinned is still offered as a reference.
    const BibleService& bible = content.readers.bible;
    for (const ScripturePassage& passage : found.biblePassages) {
        found.references.append(
            buildScriptureReferenceAudio(passage, bible.translationInfo(passage.translation)));
    }
    for (const FiaPericope& guide : found.guidePericopes) {
        // Steps are references of their own: a guide with four text steps adds four, and one
        // without text steps adds none.
        for (int step = 0; step < guide.textSteps.size(); ++step) {
            found.references.append(fiaStepReference(guide, step));
        }
    }
    for (const OtnNoteGroup& group : found.translatorNoteGroups) {
        found.references.append(notesReference(group, content.notesText));
    }
    for (const TranslationNoteGroup& group : found.translationNoteGroups) {
        found.references.append(notesReference(group, content.notesText));
    }
    const QString& pericopeId = found.pericope.id;
    // Looked up by the pericope's id, not by its range. It stays empty when there is no
    // explanation to show, and then nothing is registered.
    found.explanation = assistReferenceAudio(
        pericopeId, shownPassageExplanation(content.state.assist(), pericopeId, isOnline),
        content.l10n);
    if (found.explanation) {
        found.references.append(*found.explanation);
    }
}

/// Leaves in the lists only what the user pinned, and the guides with a pinned step.
void keepOnlyPinned(const ReferenceAudioStore& pins, const BibleService& bible,
                    UnderstandPassageContent& found) {
    // Built by the same call as in addAncientReferences, so the reference checked here is the one
    // that was offered for pinning. The sources need no pass here, since addSourceReferences has
    // filtered them.
    found.biblePassages =
        onlyPinned(found.biblePassages, pins, [&bible](const ScripturePassage& passage) {
            return buildScriptureReferenceAudio(passage,
                                                bible.translationInfo(passage.translation));
        });
    found.translatorNoteGroups =
        onlyPinned(found.translatorNoteGroups, pins, [](const OtnNoteGroup& group) {
            // Kind and id are enough to look up the pin; leaving out the text spares a conversion.
            return ReferenceAudio{.type = ReferenceKind::otn,
                                  .sourceId = notesSourceId(group.language, group.reference)};
        });
    found.translationNoteGroups =
        onlyPinned(found.translationNoteGroups, pins, [](const TranslationNoteGroup& group) {
            return ReferenceAudio{.type = ReferenceKind::translationNotes,
                                  .sourceId = notesSourceId(group.language, group.reference)};
        });
    QList<FiaPericope> pinnedGuides;
    for (const FiaPericope& guide : found.guidePericopes) {
        for (int step = 0; step < guide.textSteps.size(); ++step) {
            if (pins.isReferenceAudioPinned(fiaStepReference(guide, step))) {
                pinnedGuides.append(guide);
                // One pinned step keeps the whole guide. Without the break, a guide with steps 2
                // and 5 pinned would be listed twice.
                break;
            }
        }
    }
    // Dictionary entries and translation words stay as found; understandSections gets their counts
    // along with `pinnedOnly`.
    found.guidePericopes = pinnedGuides;
}

} // namespace

// The kind tells the two overloads' results apart: groups of both sorts with the same language and
// reference get the same source id.
ReferenceAudio notesReference(const OtnNoteGroup& group, NotesTextCache& texts) {
    return notesReferenceOf(group, ReferenceKind::otn, texts);
}

ReferenceAudio notesReference(const TranslationNoteGroup& group, NotesTextCache& texts) {
    return notesReferenceOf(group, ReferenceKind::translationNotes, texts);
}

UnderstandPassageContent findPassageContent(const PassageContentSources& sources,
                                            const Pericope& pericope,
                                            PassageContentOptions options) {
    OrvelAppState& state = sources.state;
    const QString& range = pericope.indexReference;
    UnderstandPassageContent found{.pericope = pericope, .indexReference = range};
    found.ancient = state.projects().activeProjectType() == ProjectType::ancient;

    // Must come before findInstalled, which is the first to ask for notes texts; otherwise they
    // would be looked up in the scope of the previous passage or language.
    sources.notesText.beginScope({range, state.settings().uiLanguage()});
    const PassageFinds finds = findInstalled(sources, found);
    addSourceReferences(sources, options.pinnedOnly, finds.sources, found);
    // Other project types still get these lists filled and counted for the sections, but offer
    // only their source takes as references.
    if (found.ancient) {
        addAncientReferences(sources, options.isOnline, found);
    }
    if (options.pinnedOnly) {
        keepOnlyPinned(state.referenceAudio(), sources.readers.bible, found);
    }

    // The pinned-only view leaves images out even when the passage has some.
    found.showImages = !options.pinnedOnly && finds.hasImages;
    // Comes last because it reads the lists in their final state. With five Bible passages of
    // which two are pinned, `visibleBibles` is 2 in the pinned-only view and 5 elsewhere.
    found.sections = understandSections({
        .pinnedOnly = options.pinnedOnly,
        .ancient = found.ancient,
        .viewingCollection = state.collections().isViewingCollection(),
        .showImages = found.showImages,
        .hasSources = !found.sources.isEmpty(),
        .hasDeletedSources = !found.deletedSources.isEmpty(),
        .showNoResources = !options.pinnedOnly && finds.nothingFound,
        .explanationPinned =
            found.explanation && state.referenceAudio().isReferenceAudioPinned(*found.explanation),
        .visibleBibles = int(found.biblePassages.size()),
        .guidePericopes = int(found.guidePericopes.size()),
        .visibleTranslatorNoteGroups = int(found.translatorNoteGroups.size()),
        .visibleTranslationNoteGroups = int(found.translationNoteGroups.size()),
        .translationWords = int(found.translationWords.size()),
        .dictionaryEntries = int(found.dictionaryEntries.size()),
    });
    return found;
}

} // namespace orvel
