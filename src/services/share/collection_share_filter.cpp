/*
 * Decides which takes of a collection can be shared and what a tap on a filter chip leads to. The
 * list of passages and the selection for export both get their takes through
 * matchingCollectionTakes, and so through CollectionShareFilter::allows, which keeps what is
 * listed and what is exported in step. The functions hold no state: they read the app state and
 * return new values, which the caller has to store.
 */
#include "services/share/collection_share_filter.h"

#include "models/passages/pericope_order.h"
#include "models/projects/stage_rules.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "utils/text.h"

namespace orvel {

bool CollectionShareFilter::allows(const TranslationRecording& take) const {
    if (!statuses.contains(take.status)) {
        return false;
    }
    if (!axis.isOn()) {
        return true;
    }
    // With the axis on, stagesFor must have been set, since calling an empty std::function throws.
    // With the axis off it is not needed.
    const auto stage = displayedStageNumber(stagesFor(take), take.stage);
    if (!stage) {
        // A take without a displayed stage is held back only when the axis has unstaged set and
        // noStage is off. Otherwise it passes, whatever stages are chosen.
        return !axis.unstaged || noStage;
    }
    return stages.contains(*stage);
}

QSet<RecordingStatus> tappedStatusChip(QSet<RecordingStatus> statuses, RecordingStatus status) {
    // With draft and refined on, a tap on draft leaves refined. A second tap on refined then goes
    // to the else branch, where inserting a status that is already there changes nothing.
    if (statuses.contains(status) && statuses.size() > 1) {
        statuses.remove(status);
    } else {
        statuses.insert(status);
    }
    return statuses;
}

std::optional<StageChipMemory> tappedStageChip(const CollectionShareFilter& filter,
                                               StageChipMemory memory, std::optional<int> stage) {
    if (!stage) {
        if (filter.noStage && filter.stages.empty()) {
            return std::nullopt;
        }
        memory.stages = filter.stages;
        memory.noStage = !filter.noStage;
        return memory;
    }
    std::set<int> stages = filter.stages;
    if (stages.contains(*stage)) {
        // The chip for takes without a stage counts as one more chip. With stages {2} and noStage
        // off the sum is 1 and the tap is refused; with noStage on it is 2, and stage 2 can go.
        if (stages.size() + (filter.noStage ? 1 : 0) <= 1) {
            return std::nullopt;
        }
        stages.erase(*stage);
    } else {
        stages.insert(*stage);
    }
    memory.stages = stages;
    return memory;
}

CoverageStageAxis collectionStageAxis(const OrvelAppState& state, const QSet<QString>& scope) {
    QList<ProjectStageList> lists;
    for (const QString& id : scope) {
        const Project* project = state.projects().findProject(id);
        lists.append(project ? project->stages : ProjectStageList{});
    }
    return coverageStageAxis(lists);
}

int collectionStageChipCount(const OrvelAppState& state, const QSet<QString>& scope,
                             const CoverageStageAxis& axis) {
    // With the axis off the takes are not looked at.
    if (!axis.isOn()) {
        return axis.count;
    }
    int count = axis.count;
    for (const TranslationRecording& take : state.takes().recordingsForProjects(scope)) {
        if (take.isDeleted()) {
            continue;
        }
        const ProjectStageList list = state.projects().stagesFor(take);
        if (list.mode == StageListMode::none) {
            continue;
        }
        // A take with no stage, or one below 1, counts as stage 1. From an axis count of 3, a take
        // at stage 5 raises the result to 5, and a take without a stage leaves it at 3.
        count = std::max(count, std::max(take.stage.value_or(1), 1));
    }
    return count;
}

QList<TranslationRecording> matchingCollectionTakes(const OrvelAppState& state,
                                                    const Pericope& passage,
                                                    const QSet<QString>& scope,
                                                    const CollectionShareFilter& filter) {
    QList<TranslationRecording> matching;
    for (const TranslationRecording& take :
         state.takes().recordingsForPericopeInProjects(passage, scope)) {
        if (filter.allows(take)) {
            matching.append(take);
        }
    }
    return matching;
}

QList<TranslationRecording> selectedCollectionTakes(const OrvelAppState& state,
                                                    const QList<Pericope>& passages,
                                                    const QSet<QString>& selectedIds,
                                                    const QSet<QString>& scope,
                                                    const CollectionShareFilter& filter) {
    QList<TranslationRecording> takes;
    QSet<QString> seen;
    for (const Pericope& passage : passages) {
        if (!selectedIds.contains(passage.id)) {
            continue;
        }
        for (const TranslationRecording& take :
             matchingCollectionTakes(state, passage, scope, filter)) {
            // A take may match more than one of the passages; it keeps the place of the first.
            if (!seen.contains(take.id)) {
                seen.insert(take.id);
                takes.append(take);
            }
        }
    }
    return takes;
}

CollectionSharePassages
collectionSharePassages(const OrvelAppState& state, const QList<Pericope>& passages,
                        const QSet<QString>& scope, const CollectionShareFilter& filter,
                        const QSet<QString>& selectedIds, const QString& search) {
    CollectionSharePassages result;
    const QString query = foldedForSearch(search);
    for (const Pericope& passage : passages) {
        if (matchingCollectionTakes(state, passage, scope, filter).isEmpty()) {
            continue;
        }
        // Set before the search is applied, so that a selected passage which the search hides
        // still counts as something to export.
        result.somethingToExport = result.somethingToExport || selectedIds.contains(passage.id);
        if (pericopeMatchesFoldedQuery(passage, query)) {
            result.shown.append(passage);
        }
    }
    // Stable, so passages that compare as equal keep the order in which they were passed in.
    std::ranges::stable_sort(result.shown, [](const Pericope& a, const Pericope& b) {
        return comparePericopesCanonically(a, b) < 0;
    });
    return result;
}

} // namespace orvel
