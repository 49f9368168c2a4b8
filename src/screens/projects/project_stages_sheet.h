#pragma once

#include "models/projects/project_stage_list.h"
#include "views/kit/ui.h"

namespace orvel {

struct StageListUpdate;

struct ProjectStagesOptions {
    ProjectStageList stages;
    bool editable = true;
    /// The fewest stages that a numbered or custom list starts with.
    int minimumCount = 1;
    /// Is given each change at once, normalised, and may refuse it.
    std::function<StageListUpdate(const ProjectStageList&)> save;
};

/// Lets the user choose how a project counts and names its stages. There is nothing to confirm:
/// what the sheet shows has been saved.
void showProjectStagesSheet(const Ui& ui, ProjectStagesOptions options);

/// `stages` in another mode. Its count and names are kept where they can be, for a way back.
[[nodiscard]] ProjectStageList withStageMode(const ProjectStageList& stages, StageListMode mode,
                                             int minimumCount);

} // namespace orvel
