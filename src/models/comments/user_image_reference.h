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

/// Of two references to one image, the one whose label holds. `first` is the one stored earlier.
[[nodiscard]] UserImageReference labelWinner(const UserImageReference& first,
                                             const UserImageReference& second);

} // namespace orvel
