/*
 * Works out which stage chips a view can offer for a set of projects, then which of them are
 * chosen. The axis is built from the projects' stage lists and passed, with what was remembered,
 * to the selection. The selection returns the memory to hand in next time, with the axis stored in
 * it so that a later change can be noticed.
 */
#include "models/coverage/stage_axis.h"

#include <algorithm>

namespace orvel {

bool StageChipAxis::sameAs(const StageChipAxis& other) const {
    const bool sameList = sharedList && other.sharedList
                              ? sharedList->sameContent(*other.sharedList)
                              : !sharedList && !other.sharedList;
    return count == other.count && unstaged == other.unstaged && sameList;
}

CoverageStageAxis coverageStageAxis(const QList<ProjectStageList>& lists) {
    CoverageStageAxis axis;
    for (const auto& list : lists) {
        axis.count = std::max(axis.count, list.effectiveCount());
        axis.unstaged = axis.unstaged || list.mode == StageListMode::none;
    }
    if (!axis.isOn()) {
        // A fresh axis also clears the no-stage flag, which projects without stages have set by
        // now.
        return {};
    }
    const auto likeFirst = [&](const ProjectStageList& list) {
        return list.sameContent(lists.front());
    };
    // An axis that is on had its count raised by some list, so there is a first list to compare
    // with.
    if (!axis.unstaged && std::ranges::all_of(lists, likeFirst)) {
        axis.sharedList = lists.front();
    }
    return axis;
}

StageChipSelection resolveStageChipSelection(const StageChipAxis& axis,
                                             const StageChipMemory& memory) {
    if (memory.stages && (!memory.axis || memory.axis->sameAs(axis))) {
        auto stages = *memory.stages;
        std::erase_if(stages, [&](int stage) { return stage < 1 || stage > axis.count; });
        const bool noStage = axis.unstaged && memory.noStage;
        if (noStage || !stages.empty()) {
            // The memory keeps the choice unfiltered: on an axis of 3 stages, {2, 5} selects {2}
            // but is remembered as {2, 5}.
            return {.memory = {memory.stages, memory.noStage, axis},
                    .noStage = noStage,
                    .stages = std::move(stages)};
        }
    }
    // The stages in this memory stay unset, which stands for all.
    StageChipSelection all{.memory = {.axis = axis}, .noStage = axis.unstaged};
    for (int stage = 1; stage <= axis.count; ++stage) {
        all.stages.insert(stage);
    }
    return all;
}

} // namespace orvel
