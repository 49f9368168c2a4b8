#pragma once

#include "models/projects/collection.h"
#include "models/projects/project.h"

#include <optional>

namespace orvel {

class ProjectStore;

/// The fewest projects that make a collection.
inline constexpr int fewestCollectionMembers = 2;

/// Whether a project may be a member of a collection: a live one that is not a resource.
[[nodiscard]] bool mayJoinCollection(const Project& project);

/// The chosen projects that can still be members, in the order of choosing, and the type that the
/// first of them fixes for the others.
struct CollectionMembers {
    QStringList ids;
    /// What the collection stores: `ids` with the chosen projects in the bin that are of their
    /// type, in the order of choosing, so that an edit made meanwhile leaves one restored later in
    /// its collection.
    QStringList kept;
    std::optional<ProjectType> lockedType;

    /// Whether the collection has as many members as it needs.
    [[nodiscard]] bool areEnough() const { return ids.size() >= fewestCollectionMembers; }
    /// Whether a project that is not chosen is kept out by its type.
    [[nodiscard]] bool locksOut(const Project& project) const {
        return !ids.contains(project.id) && lockedType && project.projectType != lockedType;
    }

    bool operator==(const CollectionMembers&) const = default;
};

[[nodiscard]] CollectionMembers collectionMembers(const ProjectStore& projects,
                                                  const QStringList& chosen);

/// The collection that the form describes: `existing` with a new name and members, or a new
/// collection made `now`. None while the name shows nothing or the members are too few.
[[nodiscard]] std::optional<Collection>
collectionFromForm(const std::optional<Collection>& existing, const QString& name,
                   const CollectionMembers& members, Timestamp now);

} // namespace orvel
