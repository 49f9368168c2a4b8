#pragma once

#include "screens/projects/projects_context.h"
#include "utils/task.h"

#include <QString>

#include <optional>

namespace orvel {

/// Lists every project and collection, to switch between them and to manage them. Gives the id of
/// the project that the user switched to, if any; it need not be awaited.
QCoro::Task<std::optional<QString>> showProjectSelectorSheet(const ProjectsContext& app);

} // namespace orvel
