#pragma once

#include "services/key_terms/key_term_editor_options.h"
#include "utils/task.h"
#include "views/key_terms/key_terms_context.h"

namespace orvel {

/// Opens the sheet in which a key term is added or edited. The task ends when it has closed, and
/// need not be awaited.
QCoro::Task<> showProjectKeyTermSheet(const KeyTermsContext& app, KeyTermEditorOptions options);

/// The same for a term of the active project; without one it opens nothing.
QCoro::Task<> openProjectKeyTermEditor(const KeyTermsContext& app, const ProjectKeyTerm& term,
                                       const std::optional<QString>& passageInView);

} // namespace orvel
