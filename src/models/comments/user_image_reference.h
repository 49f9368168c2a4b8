#pragma once

#include "models/comments/image_asset.h"
#include "utils/timestamp.h"

namespace orvel {

/// An image that the user attached to a reference item of a project.
struct UserImageReference {
    QString projectId;
    QString referenceId;
    ImageAsset image;
    std::optional<Timestamp> labelUpdatedAt;

    /// The same image in the same project, wherever it is attached.
    [[nodiscard]] bool isSameReference(const UserImageReference& other) const;

    [[nodiscard]] Json toJson() const;
    [[nodiscard]] static UserImageReference fromJson(const Json& json);

    bool operator==(const UserImageReference&) const = default;
};

/// What the pictures of a passage are filed under: its index reference, which passages of one
/// reference share, or for a passage without one its own id, so that two such passages do not
/// show each other's.
[[nodiscard]] QString passageImageReferenceId(const QString& indexReference,
                                              const QString& passageId);
/// The references whose pictures a passage shows: the one above and, for a passage without an
/// index reference, the empty one, under which earlier versions filed the pictures of every such
/// passage, which no longer tell which one they were meant for.
[[nodiscard]] QStringList passageImageReferenceIds(const QString& indexReference,
                                                   const QString& passageId);

/// Of two references to one image, the one whose label holds. `first` is the one stored earlier.
[[nodiscard]] UserImageReference labelWinner(const UserImageReference& first,
                                             const UserImageReference& second);

} // namespace orvel
