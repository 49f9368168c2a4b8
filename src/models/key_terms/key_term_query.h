#pragma once

#include "models/key_terms/project_key_term.h"

namespace orvel {

/// The live terms in list order: those still to be translated first, each group by label.
[[nodiscard]] QList<ProjectKeyTerm> sortedProjectKeyTerms(const QList<ProjectKeyTerm>& terms);

/// Whether two source labels are the same word, whatever their case and the space around them.
[[nodiscard]] bool isSameTermLabel(const QString& a, const QString& b);
/// The first term with this source word; none for a blank one.
[[nodiscard]] std::optional<ProjectKeyTerm>
findProjectKeyTermByLabel(const QList<ProjectKeyTerm>& terms, const QString& label);

/// The texts of a term that a search looks at.
struct KeyTermSearchFields {
    QString translation{};
    QString displayLabel{};
    QString remark{};
    QString sourceLabel{};
};

/// Whether a field contains the query, whatever the case. A blank query matches every term.
[[nodiscard]] bool keyTermFieldsMatchQuery(const QString& query, const KeyTermSearchFields& fields);

/// The fields as a search compares them. A list filtered key by key folds its terms once, when
/// they change, rather than again for every key.
[[nodiscard]] KeyTermSearchFields foldedSearchFields(const KeyTermSearchFields& fields);
/// The query as a search compares it; empty for a blank one.
[[nodiscard]] QString foldedSearchQuery(const QString& query);
/// As `keyTermFieldsMatchQuery`, for a query and fields that are folded already.
[[nodiscard]] bool foldedFieldsMatchQuery(const QString& foldedQuery,
                                          const KeyTermSearchFields& foldedFields);

} // namespace orvel
