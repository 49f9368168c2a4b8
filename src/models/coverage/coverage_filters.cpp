/*
 * Keeps the sets of chips that are on and tests passages against them. The status chips are a
 * plain set, while the stage chips are worked out from an axis and a memory of the last choice,
 * both of which pass through `resolve`.
 */
#include "models/coverage/coverage_filters.h"

#include <algorithm>

namespace orvel {
namespace {

template <typename Chip>
std::set<Chip> toggled(std::set<Chip> chips, Chip chip) {
    // A failed insert means that the chip was already on, so it is switched off unless it is the
    // last one: toggling draft in {draft} changes nothing.
    if (!chips.insert(chip).second && chips.size() > 1) {
        chips.erase(chip);
    }
    return chips;
}

} // namespace

void StatusFilter::toggle(Chip chip) {
    _chips = toggled(_chips, chip);
}

bool StatusFilter::admits(const PassageCoverage& coverage) const {
    if (coverage.state == CoverageState::none) {
        return isOn(std::nullopt);
    }
    // One matching status is enough, so a passage with draft and affirmed verses shows while
    // either chip is on.
    return std::ranges::any_of(coverage.statuses,
                               [this](RecordingStatus status) { return isOn(status); });
}

void StageFilter::setAxis(const StageChipAxis& axis) {
    _axis = axis;
    resolve();
}

QList<StageFilter::Chip> StageFilter::chips() const {
    QList<Chip> chips;
    for (int stage = 1; stage <= _axis.count; ++stage) {
        chips.append(stage);
    }
    if (_axis.unstaged) {
        chips.append(std::nullopt);
    }
    return chips;
}

void StageFilter::toggle(Chip chip) {
    choose(toggled(_chosen, chip));
}

void StageFilter::choose(const std::set<Chip>& chips) {
    _memory.noStage = chips.contains(std::nullopt);
    // Starts from an empty set, so stages of the previous choice do not linger.
    _memory.stages.emplace();
    for (const Chip& chip : chips) {
        if (chip) {
            _memory.stages->insert(*chip);
        }
    }
    resolve();
}

void StageFilter::resolve() {
    const StageChipSelection selection = resolveStageChipSelection(_axis, _memory);
    // The resolved memory replaces the old one, so the next axis starts from it.
    _memory = selection.memory;
    _chosen = {selection.stages.begin(), selection.stages.end()};
    if (selection.noStage) {
        _chosen.insert(std::nullopt);
    }
}

} // namespace orvel
