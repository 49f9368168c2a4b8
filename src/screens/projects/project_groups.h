#pragma once

#include "models/projects/project.h"

namespace orvel {

/// The install's projects as the selector lists them.
struct ProjectGroups {
    /// The active one first, then the last changed.
    QList<Project> live;
    /// As stored.
    QList<Project> resources;
    /// The last removed first, resource projects included.
    QList<Project> deleted;
};

[[nodiscard]] ProjectGroups groupProjects(const QList<Project>& projects, const QString& activeId);

} // namespace orvel
