#include "screens/projects/project_groups.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace orvel {
namespace {

/// A project and what it is ordered by: sorting these, rather than the projects themselves, moves
/// little however many projects an install holds.
struct Ordered {
    qint64 key = 0;
    const Project* project = nullptr;
};

/// The greatest key first, and those of equal keys in the order given.
QList<const Project*> greatestFirst(std::vector<Ordered> ordered) {
    std::ranges::stable_sort(ordered, std::greater{}, &Ordered::key);
    QList<const Project*> projects;
    projects.reserve(static_cast<qsizetype>(ordered.size()));
    for (const Ordered& each : ordered) {
        projects.append(each.project);
    }
    return projects;
}

} // namespace

ProjectGroups groupProjects(const QList<Project>& projects, const QString& activeId) {
    ProjectGroups groups{.projects = projects};
    std::vector<Ordered> live;
    std::vector<Ordered> deleted;
    // Read only, so that the shared list is never copied.
    for (const Project& project : std::as_const(groups.projects)) {
        if (project.isDeleted()) {
            deleted.push_back({project.deletedAt->microsecondsSinceEpoch(), &project});
        } else if (project.projectType == ProjectType::resource) {
            groups.resources.append(&project);
        } else {
            // The active project comes before every other, whenever it changed.
            const qint64 key = project.id == activeId ? std::numeric_limits<qint64>::max()
                                                      : project.updatedAt.microsecondsSinceEpoch();
            live.push_back({key, &project});
        }
    }
    groups.live = greatestFirst(std::move(live));
    groups.deleted = greatestFirst(std::move(deleted));
    return groups;
}

} // namespace orvel
