#pragma once

#include "models/key_terms/edit_count.h"
#include "models/projects/project.h"

// A project's high water is the highest edit count that this install has seen for its stage list.
// Edits made here count on from it, and so win over every list seen so far.

namespace orvel {

/// Room left above a received list, for edits that its sender made and we have not seen.
constexpr int reservedStageListEdits = 1000;

[[nodiscard]] inline int mergedStageListHighWater(const Project& project,
                                                  const Project* stored = nullptr) {
    return std::max({legalEditCount(project.stageListHighWater),
                     legalEditCount(project.stages.editCount),
                     stored ? legalEditCount(stored->stageListHighWater) : 0});
}

[[nodiscard]] inline int withReservedEdits(int highWater) {
    return std::min(highWater + reservedStageListEdits, maxEditCount);
}

[[nodiscard]] inline int nextStageListEditCount(const Project& project) {
    return nextEditCount(mergedStageListHighWater(project));
}

} // namespace orvel
