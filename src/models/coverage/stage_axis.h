#pragma once

#include "models/projects/project_stage_list.h"

#include <set>

namespace orvel {

/// The stage chips that a view offers.
struct StageChipAxis {
    /// The highest stage.
    int count = 0;
    /// Some project has no stages, so a no-stage chip is offered.
    bool unstaged = false;
    /// The list that names the stages, when all projects have the same.
    std::optional<ProjectStageList> sharedList;

    /// Compares the lists by content.
    [[nodiscard]] bool sameAs(const StageChipAxis& other) const;
};

/// The stages of a set of projects taken together. It is off when none of them has stages.
struct CoverageStageAxis : StageChipAxis {
    [[nodiscard]] bool isOn() const { return count > 0; }
};

[[nodiscard]] CoverageStageAxis coverageStageAxis(const QList<ProjectStageList>& lists);

/// The chips that the user chose, and the axis on which they did.
struct StageChipMemory {
    /// None for all.
    std::optional<std::set<int>> stages;
    bool noStage = true;
    std::optional<StageChipAxis> axis;
};

struct StageChipSelection {
    /// What to remember from now on.
    StageChipMemory memory;
    bool noStage = false;
    std::set<int> stages;
};

/// The remembered chips that the axis still has; all chips when that leaves none or the axis
/// changed.
[[nodiscard]] StageChipSelection resolveStageChipSelection(const StageChipAxis& axis,
                                                           const StageChipMemory& memory);

} // namespace orvel
