#pragma once

#include "views/kit/controls/pills.h"

namespace orvel {

enum class RecordingStatus;
struct ProjectStageList;

/// What the pill of a take or passage shows. `label` is the status in words, and `color` that of
/// the status when left out. Delegates pass the result to `drawStatusPill`.
[[nodiscard]] StatusPillContent workflowPillContent(const ProjectStageList& stageList,
                                                    std::optional<int> stage,
                                                    RecordingStatus status, const QString& label,
                                                    const QColor& color = {});

/// The status and stage number of a take or passage, with the mark of a community stage. It has
/// no frame of its own.
class WorkflowStatusPill : public StatusPill {
    Q_OBJECT

public:
    explicit WorkflowStatusPill(const StatusPillMetrics& metrics = {}) : StatusPill({}, metrics) {}

    void set(const ProjectStageList& stageList, std::optional<int> stage, RecordingStatus status,
             const QString& label, const QColor& color = {}) {
        setContent(workflowPillContent(stageList, stage, status, label, color));
    }
};

} // namespace orvel
