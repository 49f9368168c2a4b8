#pragma once

#include "models/projects/project_type.h"
#include "utils/clock.h"
#include "utils/json_fwd.h"

#include <QStringList>

namespace orvel {

/// A named group of projects.
struct Collection {
    QString id;
    QString name;
    /// In display order.
    QStringList projectIds;
    ProjectType projectType = ProjectType::tradition;
    Timestamp createdAt = SystemClock().now();
    Timestamp updatedAt = createdAt;

    /// Follows from the id, so it is the same on every install.
    [[nodiscard]] QColor color() const;

    [[nodiscard]] bool isSameCollection(const Collection& other) const { return id == other.id; }
    [[nodiscard]] QString toString() const;

    [[nodiscard]] Json toJson() const;
    /// A collection without an id gets a new one.
    [[nodiscard]] static Collection fromJson(const Json& json);

    bool operator==(const Collection&) const = default;
};

} // namespace orvel
