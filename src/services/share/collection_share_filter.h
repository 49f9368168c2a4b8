#pragma once

#include "models/coverage/stage_axis.h"
#include "models/passages/pericope.h"
#include "models/takes/translation_recording.h"

#include <QSet>

#include <functional>

namespace orvel {

class OrvelAppState;

/// Which takes of a collection the collection share screen offers: by status and, where the
/// projects have stages, by stage.
struct CollectionShareFilter {
    QSet<RecordingStatus> statuses{RecordingStatus::draft, RecordingStatus::refined,
                                   RecordingStatus::affirmed};
    CoverageStageAxis axis;
    std::set<int> stages;
    bool noStage = false;
    /// The stage list of a take's project.
    std::function<ProjectStageList(const TranslationRecording&)> stagesFor;

    [[nodiscard]] bool allows(const TranslationRecording& take) const;
};

/// The statuses with the chip of `status` tapped. The last status stays: a list of nothing would
/// only puzzle.
[[nodiscard]] QSet<RecordingStatus> tappedStatusChip(QSet<RecordingStatus> statuses,
                                                     RecordingStatus status);
/// What to remember once the chip of `stage` is tapped, no stage standing for the chip of the takes
/// without one; none when that chip is the last one on, which stays.
[[nodiscard]] std::optional<StageChipMemory> tappedStageChip(const CollectionShareFilter& filter,
                                                             StageChipMemory memory,
                                                             std::optional<int> stage);

/// The stages of the scope's projects, a project id without a project counting as one without
/// stages.
[[nodiscard]] CoverageStageAxis collectionStageAxis(const OrvelAppState& state,
                                                    const QSet<QString>& scope);
/// The axis's count, raised to the highest stage shown on a live take of a staged project.
[[nodiscard]] int collectionStageChipCount(const OrvelAppState& state, const QSet<QString>& scope,
                                           const CoverageStageAxis& axis);

/// The passage's takes in the scope that the filter allows.
[[nodiscard]] QList<TranslationRecording>
matchingCollectionTakes(const OrvelAppState& state, const Pericope& passage,
                        const QSet<QString>& scope, const CollectionShareFilter& filter);

/// What the list of a collection's passages shows.
struct CollectionSharePassages {
    /// The passages with matching takes that the search finds, in canonical order.
    QList<Pericope> shown;
    /// Whether a selected passage has matching takes, found or not.
    bool somethingToExport = false;
};

[[nodiscard]] CollectionSharePassages
collectionSharePassages(const OrvelAppState& state, const QList<Pericope>& passages,
                        const QSet<QString>& scope, const CollectionShareFilter& filter,
                        const QSet<QString>& selectedIds, const QString& search);

/// The matching takes of the selected passages, in the order of the passages, each take once.
[[nodiscard]] QList<TranslationRecording>
selectedCollectionTakes(const OrvelAppState& state, const QList<Pericope>& passages,
                        const QSet<QString>& selectedIds, const QSet<QString>& scope,
                        const CollectionShareFilter& filter);

} // namespace orvel
