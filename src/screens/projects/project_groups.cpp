#include "screens/projects/project_groups.h"

#include <algorithm>

namespace orvel {

ProjectGroups groupProjects(const QList<Project>& projects, const QString& activeId) {
    ProjectGroups groups;
    for (const Project& project : projects) {
        if (project.isDeleted()) {
            groups.deleted.append(project);
        } else if (project.projectType == ProjectType::resource) {
            groups.resources.append(project);
        } else {
            groups.live.append(project);
        }
    }
    std::ranges::stable_sort(groups.live, [&activeId](const Project& a, const Project& b) {
        return b.id != activeId && (a.id == activeId || b.updatedAt < a.updatedAt);
    });
    std::ranges::stable_sort(groups.deleted, [](const Project& a, const Project& b) {
        return *b.deletedAt < *a.deletedAt;
    });
    return groups;
}

} // namespace orvel
