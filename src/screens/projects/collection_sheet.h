#pragma once

#include "models/projects/collection.h"
#include "screens/projects/projects_context.h"
#include "utils/task.h"

namespace orvel {

/// Edits the name and members of `existing`, or of a new collection. Gives true once it is saved,
/// and none when the sheet was closed; it need not be awaited.
QCoro::Task<std::optional<bool>> showCollectionSheet(const ProjectsContext& app,
                                                     std::optional<Collection> existing = {});

} // namespace orvel
