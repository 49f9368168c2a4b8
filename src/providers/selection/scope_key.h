#pragma once

#include "utils/literals.h"

namespace orvel {

/// What a project's selected passage and pins are kept under. There is one more scope, for the
/// time when no project is active.
[[nodiscard]] inline QString scopeKeyForProject(const QString& projectId) {
    return projectId.isEmpty() ? u"__global__"_s : projectId;
}

} // namespace orvel
