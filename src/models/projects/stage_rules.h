#pragma once

#include "models/projects/project_stage_list.h"
#include "models/takes/translation_recording.h"

namespace orvel {

/// The highest stage among a passage's live translation takes, at least 1.
[[nodiscard]] int passageStageReachedOrOne(const QList<TranslationRecording>& takes);

/// A new take enters at the stage its passage has reached. None in a project without stages.
[[nodiscard]] std::optional<int> initialStageForNewTake(const ProjectStageList& stages,
                                                        const QList<TranslationRecording>& takes);

/// The stage to show for a take: none in a project without stages, else at least 1.
[[nodiscard]] std::optional<int> displayedStageNumber(const ProjectStageList& stages,
                                                      std::optional<int> takeStage);

/// The highest stage that takes still hold above the proposed number of stages.
[[nodiscard]] std::optional<int> stageBlockingShrink(std::optional<int> proposedCount,
                                                     const QList<TranslationRecording>& takes);

} // namespace orvel
