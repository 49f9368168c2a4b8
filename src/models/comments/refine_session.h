#pragma once

#include "models/comments/refine_comment.h"

namespace orvel {

/// The comment thread of one take, and when the user last looked at it.
struct RefineSession {
    QString recordingId;
    QList<RefineComment> comments;
    std::optional<Timestamp> lastViewedAt;

    [[nodiscard]] int commentCount() const { return static_cast<int>(comments.size()); }
    [[nodiscard]] bool hasComments() const { return !comments.isEmpty(); }
    /// The comments made after the last look; all of them before the first.
    [[nodiscard]] int unreadCount() const;

    [[nodiscard]] QString toString() const;

    [[nodiscard]] Json toJson() const;
    [[nodiscard]] static RefineSession fromJson(const Json& json);

    bool operator==(const RefineSession&) const = default;
};

} // namespace orvel
