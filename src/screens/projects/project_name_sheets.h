#pragma once

#include "models/projects/project.h"
#include "utils/task.h"

namespace orvel {

struct AppContext;

/// Asks for a type, a name and stages, and makes the new project the active one. Gives that
/// project, or none when the sheet was closed; it need not be awaited.
QCoro::Task<std::optional<Project>> showCreateProjectSheet(const AppContext& app);

void showRenameProjectSheet(const AppContext& app, const Project& project);

} // namespace orvel
