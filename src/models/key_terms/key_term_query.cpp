/*
 * Orders, looks up and filters glossary terms by text with case and surrounding space taken out.
 * `keyTermFieldsMatchQuery` is the one-step search: it folds the query and the fields and hands
 * both to `foldedFieldsMatchQuery`. A caller that keeps folded fields can go straight to that last
 * step.
 */
#include "models/key_terms/key_term_query.h"

#include "utils/text.h"

namespace orvel {

QList<ProjectKeyTerm> sortedProjectKeyTerms(const QList<ProjectKeyTerm>& terms) {
    // The order of `compareForList`, with each label folded once instead of at every comparison.
    using SortKey = std::tuple<bool, QString, qint64, QString>;
    // The pointers refer into `terms`, which stays unchanged here, so sorting moves keys and
    // pointers rather than whole terms.
    std::vector<std::pair<SortKey, const ProjectKeyTerm*>> entries;
    for (const ProjectKeyTerm& term : terms) {
        if (!term.isDeleted()) {
            entries.emplace_back(SortKey{term.isTranslated(), term.displayLabel().toLower(),
                                         term.createdAt.microsecondsSinceEpoch(), term.id},
                                 &term);
        }
    }
    // False sorts before true, so untranslated terms lead; the lambda leaves the pointer out, and
    // full ties keep their input order.
    std::ranges::stable_sort(entries,
                             [](const auto& a, const auto& b) { return a.first < b.first; });

    QList<ProjectKeyTerm> sorted;
    sorted.reserve(std::ssize(entries));
    for (const auto& [key, term] : entries) {
        sorted.append(*term);
    }
    return sorted;
}

bool isSameTermLabel(const QString& a, const QString& b) {
    return trim(a).toLower() == trim(b).toLower();
}

std::optional<ProjectKeyTerm> findProjectKeyTermByLabel(const QList<ProjectKeyTerm>& terms,
                                                        const QString& label) {
    const auto found = std::ranges::find_if(terms, [&label](const ProjectKeyTerm& term) {
        return isSameTermLabel(term.term.label, label);
    });
    // Without the blank check, a blank label would find a term whose own label is blank.
    return isBlank(label) || found == terms.end() ? std::nullopt : std::make_optional(*found);
}

bool keyTermFieldsMatchQuery(const QString& query, const KeyTermSearchFields& fields) {
    const QString wanted = foldedSearchQuery(query);
    return wanted.isEmpty() || foldedFieldsMatchQuery(wanted, foldedSearchFields(fields));
}

KeyTermSearchFields foldedSearchFields(const KeyTermSearchFields& fields) {
    // A text with nothing to fold shares its characters rather than copying them.
    return {.translation = fields.translation.toLower(),
            .displayLabel = fields.displayLabel.toLower(),
            .remark = fields.remark.toLower(),
            .sourceLabel = fields.sourceLabel.toLower()};
}

QString foldedSearchQuery(const QString& query) {
    return trim(query).toLower();
}

bool foldedFieldsMatchQuery(const QString& foldedQuery, const KeyTermSearchFields& foldedFields) {
    // `contains` is case-sensitive here, so both sides must be folded first: " Grace " becomes
    // "grace" and is found in "disgraceful".
    const auto matches = [&foldedQuery](const QString& text) { return text.contains(foldedQuery); };
    return foldedQuery.isEmpty() || matches(foldedFields.displayLabel) ||
           matches(foldedFields.sourceLabel) || matches(foldedFields.translation) ||
           matches(foldedFields.remark);
}

} // namespace orvel
