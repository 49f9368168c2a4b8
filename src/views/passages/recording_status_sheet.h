#pragma once

#include "services/passages/workflow_pick.h"
#include "utils/task.h"

#include <QRect>

namespace orvel {

struct Ui;

/// Lets the user pick a take's status and, where the project has stages, its stage. It changes
/// nothing itself: hand the pick to `applyRecordingWorkflowPick`. None when dismissed.
[[nodiscard]] QCoro::Task<std::optional<RecordingWorkflowPick>>
showRecordingStatusSheet(const Ui& ui, RecordingStatus status, std::optional<int> stage,
                         const ProjectStageList& stages);

/// Where a status segment of the sheet draws its icon and its label: side by side when both fit,
/// else the label under the icon, so that a long status name is shown whole rather than cut.
struct StatusSegmentPlaces {
    QRect icon;
    QRect label;
};

[[nodiscard]] StatusSegmentPlaces placeStatusSegment(const QRect& segment, QSize label,
                                                     Qt::LayoutDirection direction);

} // namespace orvel
