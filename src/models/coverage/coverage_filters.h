#pragma once

#include "models/coverage/stage_axis.h"
#include "models/coverage/workflow_placement.h"

namespace orvel {

/// The chips that choose passages by status. One of them always stays on.
class StatusFilter {
public:
    /// No status stands for the passages that are not yet covered.
    using Chip = std::optional<RecordingStatus>;

    [[nodiscard]] bool isOn(Chip chip) const { return _chips.contains(chip); }
    void toggle(Chip chip);
    [[nodiscard]] bool admits(const PassageCoverage& coverage) const;

private:
    std::set<Chip> _chips{RecordingStatus::draft, RecordingStatus::refined,
                          RecordingStatus::affirmed};
};

/// The chips that choose passages by stage. One of them always stays on, and the choice lasts for
/// as long as the axis stays the same.
class StageFilter {
public:
    /// No stage stands for the passages without one.
    using Chip = std::optional<int>;

    [[nodiscard]] const StageChipAxis& axis() const { return _axis; }
    void setAxis(const StageChipAxis& axis);
    /// All that the axis offers, in the order shown.
    [[nodiscard]] QList<Chip> chips() const;

    [[nodiscard]] const std::set<Chip>& chosen() const { return _chosen; }
    [[nodiscard]] bool isOn(Chip chip) const { return _chosen.contains(chip); }
    void toggle(Chip chip);
    void openOnly(Chip chip) { choose({chip}); }
    [[nodiscard]] bool admits(const std::optional<PassageWorkflowPlacement>& placement) const {
        return placement && isOn(placement->stage);
    }

private:
    void choose(const std::set<Chip>& chips);
    void resolve();

    StageChipAxis _axis;
    StageChipMemory _memory;
    std::set<Chip> _chosen;
};

} // namespace orvel
