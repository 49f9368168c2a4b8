/*
 * Tracks a choice of status and stage against the values a take started with, and writes a choice
 * to the take store if it changes something. The starting stage and the stage to be written pass
 * the same range check, so one outside the project's list counts as none.
 */
#include "services/passages/workflow_pick.h"

#include "models/projects/stage_labels.h"
#include "models/projects/stage_rules.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"

namespace orvel {
namespace {

std::optional<int> ifListed(std::optional<int> stage, const ProjectStageList& stages) {
    // An empty optional compares as less than 1 and so fails the first test. With four stages, 1
    // and 4 pass while 0 and 5 give nullopt.
    return stage >= 1 && stage <= stages.effectiveCount() ? stage : std::nullopt;
}

} // namespace

WorkflowPicker::WorkflowPicker(RecordingStatus status, std::optional<int> storedStage,
                               const ProjectStageList& stages)
    : _start{status, ifListed(displayedStageNumber(stages, storedStage), stages)}, _pick(_start) {}

void WorkflowPicker::selectStatus(RecordingStatus status) {
    _pick.status = status;
    _statusTouched = true;
}

void WorkflowPicker::selectStage(int stage) {
    _pick.stage = stage;
    if (!_statusTouched) {
        // Coming back to the starting stage restores its status: from stage 2, choosing 3 gives
        // draft, and choosing 2 again gives the original status.
        _pick.status = stage == _start.stage ? _start.status : RecordingStatus::draft;
    }
}

void applyRecordingWorkflowPick(OrvelAppState& state, const AppLocalizations& l10n,
                                const RecordingWorkflowPick& pick,
                                const TranslationRecording& take) {
    const ProjectStageList stages = state.projects().stagesFor(take);
    const std::optional<int> stage = ifListed(pick.stage, stages);
    // With the status unchanged, a stage that is not listed or is already the displayed one leaves
    // nothing to write.
    if (pick.status == take.status &&
        (!stage || stage == displayedStageNumber(stages, take.stage))) {
        return;
    }
    std::optional<QString> stageName;
    if (stage) {
        stageName = localizedStageName(l10n, stages, *stage);
    }
    state.takes().setRecordingStatusWithAudit(
        take.id, pick.status, localizedStatusLabel(l10n, pick.status), stage, stageName);
}

} // namespace orvel
