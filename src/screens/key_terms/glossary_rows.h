#pragma once

#include "models/key_terms/key_term_query.h"
#include "models/key_terms/project_key_term.h"
#include "views/key_terms/term_list_view.h"

namespace orvel {

/// The texts of each term that the filter looks at, folded, in the order of the terms.
[[nodiscard]] QList<KeyTermSearchFields> glossarySearchFields(const QList<ProjectKeyTerm>& terms);

/// The indexes of the terms, in order, whose folded texts hold the folded query.
[[nodiscard]] QList<qsizetype> matchingTerms(const QList<KeyTermSearchFields>& searchFields,
                                             const QString& foldedQuery);

/// The terms that match the filter, under a heading for those still to be translated and one for
/// the others. `terms` are in list order, and `searchFields` are theirs; a blank filter needs none.
[[nodiscard]] QList<TermListRow> glossaryRows(const QList<ProjectKeyTerm>& terms,
                                              const QList<KeyTermSearchFields>& searchFields,
                                              const QString& filter, const AppLocalizations& l10n);

} // namespace orvel
