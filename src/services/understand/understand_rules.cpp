/*
 * Works out which sections the study list holds and whether the view has moved to another passage
 * or project, from the values handed in. The one state involved is the UnderstandViewKeys that the
 * caller keeps and followUnderstandView rewrites on each move. Its result carries the scope that
 * was shown before, so that the caller can park a playing card under that scope and, if asked,
 * forget the saved cards. The remaining functions build the presets, the scope key and the
 * subtitle of a take.
 */
#include "services/understand/understand_rules.h"

#include "models/takes/translation_recording.h"
#include "scripture/reference_format.h"
#include "utils/literals.h"
#include "utils/text.h"

namespace orvel {

UnderstandViewOptions UnderstandViewOptions::stageTab() {
    return {.hostTab = tabIndex::understand,
            .embedded = false,
            .pinnedOnly = false,
            .showPassageHeader = true};
}

UnderstandViewOptions UnderstandViewOptions::refinePanel() {
    return {.hostTab = tabIndex::refine,
            .embedded = true,
            .pinnedOnly = true,
            .showPassageHeader = false};
}

QList<UnderstandSection> understandSections(const UnderstandSectionInputs& in) {
    using enum UnderstandSection;
    // The order of the addIf calls below is the order on screen, so moving a call moves its
    // section.
    QList<UnderstandSection> sections;
    const auto addIf = [&sections](bool shown, UnderstandSection section) {
        if (shown) {
            sections.append(section);
        }
    };
    const bool all = !in.pinnedOnly;
    addIf(in.showImages && !in.hasSources, imageStrip);
    addIf(all && in.ancient && !in.viewingCollection, explanationGroup);
    addIf(in.showNoResources, noResources);
    addIf(in.pinnedOnly && in.ancient && !in.viewingCollection && in.explanationPinned,
          pinnedExplanation);
    // Deleted sources keep the section in the full list alone. With hasSources false and
    // hasDeletedSources true, the full list shows the section and the pinned list leaves it out.
    addIf(in.hasSources || (all && in.hasDeletedSources), sources);
    addIf(in.ancient && in.visibleBibles > 0, bibles);
    addIf(in.ancient && in.guidePericopes > 0, studyGuides);
    addIf(in.ancient && in.visibleTranslatorNoteGroups > 0, translatorNotes);
    addIf(in.ancient && in.visibleTranslationNoteGroups > 0, translationNotes);
    addIf(all && in.ancient, keyTerms);
    addIf(all && in.ancient && in.translationWords > 0, translationWords);
    addIf(all && in.ancient && in.dictionaryEntries > 0, dictionary);
    addIf(all && in.ancient, studyGuideMedia);
    return sections;
}

QString understandScopeKey(const QString& activeProjectId) {
    return activeProjectId.isEmpty() ? u"__global__"_s : activeProjectId;
}

std::optional<UnderstandViewChange> followUnderstandView(UnderstandViewKeys& keys,
                                                         const QString& scope,
                                                         const std::optional<QString>& pericopeId) {
    // A missing passage still gives a key, such as "p1::", so losing the selection counts as a
    // move too.
    const QString viewKey = scope + u"::"_s + pericopeId.value_or(QString());
    if (keys.viewKey == viewKey) {
        return std::nullopt;
    }
    // On the first call there is no earlier scope, so the present one stands in. Going from
    // passage a to b in p1 gives previousScope p1 and clearScope true; going on to project p2
    // gives previousScope p1 and clearScope false.
    const QString previousScope = keys.scopeKey.value_or(scope);
    // Only another passage of the same project starts its cards afresh; a project keeps the cards
    // of its own passage while another project is shown.
    const bool clearScope = previousScope == scope && keys.pericopeId.has_value() &&
                            pericopeId.has_value() && *pericopeId != *keys.pericopeId;
    // Overwritten only after clearScope is worked out, which still needs the old passage.
    keys = {.viewKey = viewKey, .scopeKey = scope, .pericopeId = pericopeId};
    return UnderstandViewChange{.previousScope = previousScope, .clearScope = clearScope};
}

QString sourceRecordingSubtitleForDisplay(const TranslationRecording& take,
                                          const QString& selectedIndexReference,
                                          const QString& uiLanguage) {
    QString reference;
    if (!take.indexReference.isEmpty() && take.indexReference != selectedIndexReference) {
        reference = formatIndexReference(take.indexReference, uiLanguage).value_or(QString());
    }
    // The name comes from whoever recorded it, and must not turn the passage beside it around.
    return joinPresent({shownTakeName(take).value_or(QString()), reference});
}

} // namespace orvel
