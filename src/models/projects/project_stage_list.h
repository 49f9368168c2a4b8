#pragma once

#include "utils/json_fwd.h"
#include "utils/timestamp.h"

#include <QStringList>

namespace orvel {

enum class StageListMode { none, numbered, community, custom };

constexpr int communityStageCount = 6;

[[nodiscard]] QString codeOf(StageListMode mode);
[[nodiscard]] std::optional<StageListMode> stageListModeFromCode(QStringView code);

/// The review stages that a project's takes move through. The default value is the unset list.
struct ProjectStageList {
    StageListMode mode = StageListMode::none;
    /// As stored; see `effectiveCount`.
    int count = 1;
    /// Shown by a custom list only, but kept in every mode.
    QStringList names;
    std::optional<Timestamp> updatedAt;
    int editCount = 0;

    /// How many stages there are: 0 without stages, else 1 to 9.
    [[nodiscard]] int effectiveCount() const;

    /// Nothing here is worth storing.
    [[nodiscard]] bool isUnset() const;
    /// Someone chose this list, even if they chose to have no stages.
    [[nodiscard]] bool isSpecified() const;

    /// Whether this copy, from another install, replaces `other`.
    [[nodiscard]] bool isNewerThan(const ProjectStageList& other) const;
    /// Whether both show the same stages, whatever their stamps.
    [[nodiscard]] bool sameContent(const ProjectStageList& other) const;

    /// With a legal count and, when custom, one trimmed name for each stage.
    [[nodiscard]] ProjectStageList normalized() const;
    [[nodiscard]] QString toString() const;

    [[nodiscard]] Json toJson() const;
    /// Never fails: anything malformed gives the unset list.
    [[nodiscard]] static ProjectStageList fromJson(const Json& json);

    bool operator==(const ProjectStageList&) const = default;
};

} // namespace orvel
