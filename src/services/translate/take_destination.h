#pragma once

#include <QString>

#include <optional>

namespace orvel {

class OrvelAppState;

/// Where a take belongs. It is settled when the work begins, whatever is selected when it ends.
struct TakeDestination {
    QString pericopeId{};
    QString projectId{};
    QString indexReference{};

    bool operator==(const TakeDestination&) const = default;
};

/// The selected passage of the active project.
[[nodiscard]] std::optional<TakeDestination> selectedDestination(const OrvelAppState& state);

} // namespace orvel
