/*
 * Works out which chosen projects a collection may hold, and builds the record to store from them.
 * `collectionMembers` splits the choice into live members and stored ones; `collectionFromForm`
 * takes that result, counts only the live ones towards the minimum and stores the wider list.
 */
#include "services/projects/collection_form.h"

#include "providers/projects/project_store.h"
#include "utils/text.h"
#include "utils/typed_name.h"
#include "utils/uuid.h"

namespace orvel {

bool mayJoinCollection(const Project& project) {
    return !project.isDeleted() && project.projectType != ProjectType::resource;
}

CollectionMembers collectionMembers(const ProjectStore& projects, const QStringList& chosen) {
    CollectionMembers live;
    QList<const Project*> known;
    for (const QString& id : chosen) {
        const Project* project = projects.findProject(id);
        // A damaged row may name a project twice, which still makes one member.
        if (!project || project->projectType == ProjectType::resource || known.contains(project)) {
            continue;
        }
        known.append(project);
        if (mayJoinCollection(*project)) {
            live.ids.append(id);
            live.lockedType = live.lockedType.value_or(project->projectType);
        }
    }
    // One in the bin stays only while it is of the members' type: restored, it must not mix types.
    for (const Project* project : std::as_const(known)) {
        // Needs the finished first pass, as the first live project, which fixes the type, may be
        // chosen after one in the bin. For A in the bin, then B and C live, all of one type, `ids`
        // is B, C and `kept` is A, B, C. With no live project there is no type, and nothing is
        // kept.
        if (live.ids.contains(project->id) || project->projectType == live.lockedType) {
            live.kept.append(project->id);
        }
    }
    return live;
}

std::optional<Collection> collectionFromForm(const std::optional<Collection>& existing,
                                             const QString& name, const CollectionMembers& members,
                                             Timestamp now) {
    const QString kept = typedName(name);
    if (!hasVisibleText(kept) || !members.areEnough()) {
        return std::nullopt;
    }
    // An existing collection keeps its id and creation time; a new one gets both here.
    Collection collection = existing.value_or(Collection{.id = newUuid(), .createdAt = now});
    collection.name = kept;
    collection.projectIds = members.kept;
    collection.projectType = members.lockedType.value_or(ProjectType::tradition);
    return collection;
}

} // namespace orvel
