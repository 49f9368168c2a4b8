#include "models/key_terms/key_term_query.h"

#include "utils/text.h"

namespace orvel {

QList<ProjectKeyTerm> sortedProjectKeyTerms(const QList<ProjectKeyTerm>& terms) {
    // The order of `compareForList`, with each label folded once instead of at every comparison.
    using SortKey = std::tuple<bool, QString, qint64, QString>;
    std::vector<std::pair<SortKey, const ProjectKeyTerm*>> entries;
    for (const ProjectKeyTerm& term : terms) {
        if (!term.isDeleted()) {
            entries.emplace_back(SortKey{term.isTranslated(), term.displayLabel().toLower(),
                                         term.createdAt.microsecondsSinceEpoch(), term.id},
                                 &term);
        }
    }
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
    return isBlank(label) || found == terms.end() ? std::nullopt : std::make_optional(*found);
}

bool keyTermFieldsMatchQuery(const QString& query, const KeyTermSearchFields& fields) {
    const QString wanted = trim(query).toLower();
    const auto matches = [&wanted](const QString& text) { return text.toLower().contains(wanted); };
    return wanted.isEmpty() || matches(fields.displayLabel) || matches(fields.sourceLabel) ||
           matches(fields.translation) || matches(fields.remark);
}

} // namespace orvel
