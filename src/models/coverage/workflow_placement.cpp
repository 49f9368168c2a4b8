/*
 * Finds the furthest stage and status that a passage has reached, and totals passages and verses
 * by these. Takes that count are turned once into placements with parsed ranges, and each passage
 * then picks the highest placement among those that overlap it. The grid counts passages, whereas
 * the buckets add up covered verses from rows that already carry a state and a placement.
 */
#include "models/coverage/workflow_placement.h"

#include "models/projects/stage_rules.h"

#include <algorithm>

namespace orvel {

int& StatusVerseBuckets::of(RecordingStatus status) {
    switch (status) {
    case RecordingStatus::affirmed:
        return affirmed;
    case RecordingStatus::refined:
        return refined;
    // Leaves the switch for the return below, which also keeps the function returning a valid
    // reference for a value outside the enum.
    case RecordingStatus::draft:
        break;
    }
    return draft;
}

QList<PlacedTake> placedTakes(const QList<TranslationRecording>& takes,
                              const StageListLookup& stagesFor) {
    QList<PlacedTake> placed;
    for (const auto& take : takes) {
        if (countsInCoverage(take)) {
            placed.append(
                {.placement = {displayedStageNumber(stagesFor(take.projectId), take.stage),
                               take.status},
                 .ranges = parseIndexRanges(take.indexReference)});
        }
    }
    return placed;
}

std::optional<PassageWorkflowPlacement>
placePassageWorkflow(QStringView indexReference, const QList<TranslationRecording>& takes,
                     const StageListLookup& stagesFor) {
    // Parses all the takes on each call; for many passages, call placedTakes once and use the
    // other overload.
    return placePassageWorkflow(parseIndexRanges(indexReference), placedTakes(takes, stagesFor));
}

std::optional<PassageWorkflowPlacement> placePassageWorkflow(const QList<IndexRange>& passage,
                                                             const QList<PlacedTake>& takes) {
    const auto overlaps = [&passage](const PlacedTake& take) {
        return std::ranges::any_of(passage, [&take](IndexRange range) {
            return std::ranges::any_of(take.ranges,
                                       [range](IndexRange other) { return range.overlaps(other); });
        });
    };
    std::optional<PassageWorkflowPlacement> furthest;
    for (const PlacedTake& take : takes) {
        // The stage decides before the status: a draft at stage 3 beats an affirmed take at stage
        // 2. A take without a stage ranks below one with any stage, as an empty optional compares
        // lowest.
        if (overlaps(take) && (!furthest || *furthest < take.placement)) {
            furthest = take.placement;
        }
    }
    return furthest;
}

int StageCountGrid::count(std::optional<int> stage, RecordingStatus status) const {
    // Looks up without inserting, so asking for an empty cell doesn't add it to the map.
    const auto found = counts.find({stage, status});
    return found == counts.end() ? 0 : found->second;
}

StageCountGrid stageCountGrid(const QList<std::optional<PassageWorkflowPlacement>>& placements) {
    StageCountGrid grid;
    for (const auto& placement : placements) {
        // A passage that no counting take overlaps has no placement and appears in no cell.
        if (placement) {
            ++grid.counts[*placement];
        }
    }
    return grid;
}

SlateVerseBuckets slateVerseBuckets(const QList<StageCoverageRow>& rows) {
    SlateVerseBuckets buckets;
    for (const auto& row : rows) {
        // Unfinished passages add only their covered verses, whatever their stage: 5 of 9 verses
        // add 5 here and nothing to a stage.
        if (row.state == CoverageState::partial) {
            buckets.partial += row.coveredVerses;
        } else if (row.state == CoverageState::done) {
            const auto stage = row.stage();
            (stage ? buckets.byStage[*stage] : buckets.noStage) += row.coveredVerses;
        }
    }
    return buckets;
}

StatusVerseBuckets statusVerseBucketsForStage(const QList<StageCoverageRow>& rows,
                                              std::optional<int> stage) {
    StatusVerseBuckets buckets;
    for (const auto& row : rows) {
        // Two empty optionals are equal, so asking for no stage matches rows without a placement
        // as well as those placed without a stage.
        if (row.stage() != stage) {
            continue;
        }
        if (row.state == CoverageState::partial) {
            buckets.partial += row.coveredVerses;
        } else if (row.state == CoverageState::done) {
            // A finished row without a placement has no status to go by and is counted as draft.
            buckets.of(row.placement ? row.placement->status : RecordingStatus::draft) +=
                row.coveredVerses;
        }
    }
    return buckets;
}

} // namespace orvel
