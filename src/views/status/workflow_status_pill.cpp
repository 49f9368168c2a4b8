/*
 * Joins the visuals of a status with the stage of a take or passage into the content of one pill.
 */
#include "views/status/workflow_status_pill.h"

#include "models/projects/project_stage_list.h"
#include "models/projects/stage_labels.h"
#include "views/status/community_stage_icon.h"
#include "views/status/recording_status_visuals.h"

namespace orvel {

StatusPillContent workflowPillContent(const ProjectStageList& stageList, std::optional<int> stage,
                                      RecordingStatus status, const QString& label,
                                      const QColor& color) {
    const RecordingStatusVisuals visuals = recordingStatusVisualsFor(status);
    const Icon mark = stage && stageList.mode == StageListMode::community
                          ? communityStageMark(*stage)
                          : Icon::None;
    // The stage is told once: by the mark, beside the plain label, or else through
    // `workflowPillLabel`. A missing stage is passed on as 0.
    return {.icon = visuals.icon,
            .label = mark == Icon::None ? workflowPillLabel(stage, label) : label,
            .color = colorOr(color, visuals.color),
            .mark = mark,
            .stage = stage.value_or(0)};
}

} // namespace orvel
