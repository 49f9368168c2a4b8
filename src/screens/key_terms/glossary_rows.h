#pragma once

#include "models/key_terms/project_key_term.h"
#include "views/key_terms/term_list_view.h"

namespace orvel {

/// The terms that match the filter, under a heading for those still to be translated and one for
/// the others. `terms` are in list order.
[[nodiscard]] QList<TermListRow> glossaryRows(const QList<ProjectKeyTerm>& terms,
                                              const QString& filter, const AppLocalizations& l10n);

} // namespace orvel
