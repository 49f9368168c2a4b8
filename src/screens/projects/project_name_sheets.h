#pragma once

#include "models/projects/project.h"
#include "screens/projects/projects_context.h"
#include "utils/task.h"

namespace orvel {

/// Asks for a type, a name and stages, and makes the new project the active one. Gives that
/// project, or none when the sheet was closed; it need not be awaited.
QCoro::Task<std::optional<Project>> showCreateProjectSheet(const ProjectsContext& app);

void showRenameProjectSheet(const ProjectsContext& app, const Project& project);

} // namespace orvel
