#include "screens/key_terms/glossary_rows.h"

#include "l10n/display_text.h"
#include "utils/literals.h"
#include "views/key_terms/shown_text.h"

namespace orvel {

namespace {

QString groupOf(const ProjectKeyTerm& term, const AppLocalizations& l10n) {
    return term.isTranslated() ? l10n.projectKeyTermsGroupTranslated()
                               : l10n.projectKeyTermsGroupUntranslated();
}

/// The source word under a rendering, and in how many passages the term applies.
QString subtitleOf(const ProjectKeyTerm& term, const AppLocalizations& l10n) {
    const QString word = term.translation.hasText() ? shownWord(term.term.label) : QString();
    const qsizetype passages = term.applicablePassageRefs().size();
    if (passages == 0) {
        return word;
    }
    const QString count = l10n.projectKeyTermPassageCount(passages);
    // Isolated, so that a word of the other direction does not draw the number to itself.
    return word.isEmpty() ? count : isolated(word) + u" · "_s + count;
}

TermListRow rowOf(const ProjectKeyTerm& term, const AppLocalizations& l10n) {
    return {.termId = term.id,
            // The words may come from other installs: none of their overrides may turn them around,
            // and a word of megabytes shows its start, as in the term's sheet.
            .title = shownWord(term.displayLabel()),
            .showsSourceWord = !term.translation.hasText(),
            .subtitle = subtitleOf(term, l10n),
            // A term known only by its recordings is drawn as a crossed-out microphone.
            .spokenTitle = groupOf(term, l10n),
            .audio = term.translation.hasAudio() ? term.translation.audioPath : QString(),
            .trailingIcon = Icon::ChevronRight};
}

} // namespace

QList<KeyTermSearchFields> glossarySearchFields(const QList<ProjectKeyTerm>& terms) {
    QList<KeyTermSearchFields> fields;
    fields.reserve(terms.size());
    for (const ProjectKeyTerm& term : terms) {
        fields.append(foldedSearchFields({.translation = term.translation.text,
                                          .displayLabel = term.displayLabel(),
                                          .remark = term.remark.text,
                                          .sourceLabel = term.term.label}));
    }
    return fields;
}

QList<qsizetype> matchingTerms(const QList<KeyTermSearchFields>& searchFields,
                               const QString& foldedQuery) {
    QList<qsizetype> found;
    for (qsizetype index = 0; index < searchFields.size(); ++index) {
        if (foldedFieldsMatchQuery(foldedQuery, searchFields[index])) {
            found.append(index);
        }
    }
    return found;
}

QList<TermListRow> glossaryRows(const QList<ProjectKeyTerm>& terms,
                                const QList<KeyTermSearchFields>& searchFields,
                                const QString& filter, const AppLocalizations& l10n) {
    const QString query = foldedSearchQuery(filter);
    Q_ASSERT(query.isEmpty() || searchFields.size() == terms.size());
    QList<TermListRow> rows;
    rows.reserve(terms.size() + 2);
    std::optional<bool> isInTranslatedGroup;
    for (qsizetype index = 0; index < terms.size(); ++index) {
        const ProjectKeyTerm& term = terms[index];
        if (!query.isEmpty() && !foldedFieldsMatchQuery(query, searchFields[index])) {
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
