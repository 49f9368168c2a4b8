#pragma once

#include "services/key_terms/key_term_editor_options.h"
#include "utils/task.h"

namespace orvel {

struct AppContext;

/// Opens the sheet in which a key term is added or edited. The task ends when it has closed, and
/// need not be awaited.
QCoro::Task<> showProjectKeyTermSheet(const AppContext& app, KeyTermEditorOptions options);

/// The same for a term of the active project; without one it opens nothing.
QCoro::Task<> openProjectKeyTermEditor(const AppContext& app, const ProjectKeyTerm& term,
                                       const std::optional<QString>& passageInView);

} // namespace orvel
