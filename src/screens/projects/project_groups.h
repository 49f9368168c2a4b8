#pragma once

#include "models/projects/project.h"

namespace orvel {

/// The install's projects as the selector lists them. The groups point into `projects`, which
/// shares the list it was given, so that tens of thousands of projects are grouped without a copy.
struct ProjectGroups {
    QList<Project> projects;
    /// The active one first, then the last changed.
    QList<const Project*> live;
    /// As stored.
    QList<const Project*> resources;
    /// The last removed first, resource projects included.
    QList<const Project*> deleted;
};

[[nodiscard]] ProjectGroups groupProjects(const QList<Project>& projects, const QString& activeId);

} // namespace orvel
