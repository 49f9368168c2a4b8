#include "screens/key_terms/glossary_rows.h"

#include "models/key_terms/key_term_query.h"
#include "utils/text.h"

namespace orvel {

namespace {

bool matches(const ProjectKeyTerm& term, const QString& filter) {
    return filter.isEmpty() ||
           keyTermFieldsMatchQuery(filter, {.translation = term.translation.text,
                                            .displayLabel = term.displayLabel(),
                                            .remark = term.remark.text,
                                            .sourceLabel = term.term.label});
}

QString groupOf(const ProjectKeyTerm& term, const AppLocalizations& l10n) {
    return term.isTranslated() ? l10n.projectKeyTermsGroupTranslated()
                               : l10n.projectKeyTermsGroupUntranslated();
}

TermListRow rowOf(const ProjectKeyTerm& term, const AppLocalizations& l10n) {
    const bool hasRendering = term.translation.hasText();
    return {.termId = term.id,
            .title = term.displayLabel(),
            .showsSourceWord = !hasRendering,
            .subtitle = hasRendering ? trim(term.term.label) : QString(),
            .passageCount = term.applicablePassageRefs().size(),
            // A term known only by its recordings is drawn as a crossed-out microphone.
            .spokenTitle = groupOf(term, l10n),
            .audio = term.translation.hasAudio() ? term.translation.audioPath : QString(),
            .trailingIcon = Icon::ChevronRight};
}

} // namespace

QList<TermListRow> glossaryRows(const QList<ProjectKeyTerm>& terms, const QString& filter,
                                const AppLocalizations& l10n) {
    QList<TermListRow> rows;
    rows.reserve(terms.size() + 2);
    std::optional<bool> isInTranslatedGroup;
    for (const ProjectKeyTerm& term : terms) {
        if (!matches(term, filter)) {
            continue;
        }
        if (const bool isTranslated = term.isTranslated();
            std::exchange(isInTranslatedGroup, isTranslated) != isTranslated) {
            rows.append({.title = groupOf(term, l10n)});
        }
        rows.append(rowOf(term, l10n));
    }
    return rows;
}

} // namespace orvel
