#pragma once

#include "models/coverage/passage_coverage.h"
#include "scripture/index_reference.h"

#include <functional>
#include <map>

namespace orvel {

struct ProjectStageList;

/// The furthest that any take of a passage has come. Ordered by stage, then by status.
struct PassageWorkflowPlacement {
    /// None when no project that recorded the passage has stages.
    std::optional<int> stage;
    RecordingStatus status = RecordingStatus::draft;

    auto operator<=>(const PassageWorkflowPlacement&) const = default;
};

using StageListLookup = std::function<ProjectStageList(const QString& projectId)>;

/// A take that counts towards progress, read once for placing many passages: where it stands and
/// which verses it covers.
struct PlacedTake {
    PassageWorkflowPlacement placement;
    QList<IndexRange> ranges;
};

/// The takes of `takes` that count towards progress, each at the stage its project shows.
[[nodiscard]] QList<PlacedTake> placedTakes(const QList<TranslationRecording>& takes,
                                            const StageListLookup& stagesFor);

/// None when no take that counts overlaps the passage.
[[nodiscard]] std::optional<PassageWorkflowPlacement>
placePassageWorkflow(QStringView indexReference, const QList<TranslationRecording>& takes,
                     const StageListLookup& stagesFor);
[[nodiscard]] std::optional<PassageWorkflowPlacement>
placePassageWorkflow(const QList<IndexRange>& passage, const QList<PlacedTake>& takes);

/// How many passages stand at each stage and status.
struct StageCountGrid {
    std::map<PassageWorkflowPlacement, int> counts;

    [[nodiscard]] int count(std::optional<int> stage, RecordingStatus status) const;
};

[[nodiscard]] StageCountGrid
stageCountGrid(const QList<std::optional<PassageWorkflowPlacement>>& placements);

/// What one passage adds to a book's progress bar.
struct StageCoverageRow {
    int coveredVerses = 0;
    std::optional<PassageWorkflowPlacement> placement;
    CoverageState state = CoverageState::none;

    [[nodiscard]] std::optional<int> stage() const {
        return placement ? placement->stage : std::nullopt;
    }
};

/// The covered verses of finished passages by stage, and those of unfinished ones.
struct SlateVerseBuckets {
    std::map<int, int> byStage;
    int noStage = 0;
    int partial = 0;

    bool operator==(const SlateVerseBuckets&) const = default;
};

/// The covered verses of finished passages by status, and those of unfinished ones.
struct StatusVerseBuckets {
    int affirmed = 0;
    int refined = 0;
    int draft = 0;
    int partial = 0;

    [[nodiscard]] int& of(RecordingStatus status);

    bool operator==(const StatusVerseBuckets&) const = default;
};

[[nodiscard]] SlateVerseBuckets slateVerseBuckets(const QList<StageCoverageRow>& rows);

/// Counts only the rows at `stage`; none takes those without a stage or a placement.
[[nodiscard]] StatusVerseBuckets statusVerseBucketsForStage(const QList<StageCoverageRow>& rows,
                                                            std::optional<int> stage);

} // namespace orvel
