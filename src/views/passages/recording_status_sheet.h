#pragma once

#include "services/passages/workflow_pick.h"
#include "utils/task.h"

namespace orvel {

struct Ui;

/// Lets the user pick a take's status and, where the project has stages, its stage. It changes
/// nothing itself: hand the pick to `applyRecordingWorkflowPick`. None when dismissed.
[[nodiscard]] QCoro::Task<std::optional<RecordingWorkflowPick>>
showRecordingStatusSheet(const Ui& ui, RecordingStatus status, std::optional<int> stage,
                         const ProjectStageList& stages);

} // namespace orvel
