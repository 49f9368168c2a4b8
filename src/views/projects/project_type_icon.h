#pragma once

#include "models/projects/project_type.h"
#include "views/kit/theme/icon.h"

namespace orvel {

/// The one icon that stands for a type of project wherever it is shown.
[[nodiscard]] Icon projectTypeIcon(ProjectType type);

} // namespace orvel
