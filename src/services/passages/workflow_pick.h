#pragma once

#include "models/takes/recording_status.h"

#include <optional>

namespace orvel {

class AppLocalizations;
class OrvelAppState;
struct ProjectStageList;
struct TranslationRecording;

/// The status and the stage that the user chose for a take.
struct RecordingWorkflowPick {
    RecordingStatus status = RecordingStatus::draft;
    std::optional<int> stage;

    bool operator==(const RecordingWorkflowPick&) const = default;
};

/// A pick in the making. Another stage starts over as a draft, unless the user chose a status.
class WorkflowPicker {
public:
    WorkflowPicker(RecordingStatus status, std::optional<int> storedStage,
                   const ProjectStageList& stages);

    /// It starts without a stage when the take's own is not among the project's.
    [[nodiscard]] const RecordingWorkflowPick& pick() const { return _pick; }
    [[nodiscard]] bool isChanged() const { return _pick != _start; }

    void selectStatus(RecordingStatus status);
    void selectStage(int stage);

private:
    RecordingWorkflowPick _start;
    RecordingWorkflowPick _pick;
    bool _statusTouched = false;
};

/// Writes the pick to the take, with a comment that says so. A stage that the project does not
/// have is ignored.
void applyRecordingWorkflowPick(OrvelAppState& state, const AppLocalizations& l10n,
                                const RecordingWorkflowPick& pick,
                                const TranslationRecording& take);

} // namespace orvel
