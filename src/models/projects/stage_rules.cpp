/*
 * Derives stage numbers from the project's stage list and a passage's takes, to start a take, to
 * show it and to check whether the list may shrink.
 */
#include "models/projects/stage_rules.h"

#include <algorithm>

namespace orvel {

int passageStageReachedOrOne(const QList<TranslationRecording>& takes) {
    int reached = 1;
    for (const TranslationRecording& take : takes) {
        if (!take.isDeleted() && !take.isSource()) {
            reached = std::max(reached, take.stage.value_or(1));
        }
    }
    return reached;
}

std::optional<int> initialStageForNewTake(const ProjectStageList& stages,
                                          const QList<TranslationRecording>& takes) {
    if (stages.mode == StageListMode::none) {
        return std::nullopt;
    }
    return std::min(stages.effectiveCount(), passageStageReachedOrOne(takes));
}

std::optional<int> displayedStageNumber(const ProjectStageList& stages,
                                        std::optional<int> takeStage) {
    if (stages.mode == StageListMode::none) {
        return std::nullopt;
    }
    return std::max(takeStage.value_or(1), 1);
}

std::optional<int> stageBlockingShrink(std::optional<int> proposedCount,
                                       const QList<TranslationRecording>& takes) {
    std::optional<int> highest;
    for (const TranslationRecording& take : takes) {
        // An empty optional compares below every number, so takes without a stage leave the
        // maximum alone. Deleted takes and sources count here, unlike in
        // passageStageReachedOrOne().
        highest = std::max(highest, take.stage);
    }
    // With takes at 2 and 4, a proposed 3 returns 4 and a proposed 4 returns none.
    return proposedCount && highest > proposedCount ? highest : std::nullopt;
}

} // namespace orvel
