#pragma once

#include "utils/json_fwd.h"
#include "utils/timestamp.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvel {

/// One passage of a project's progress, as the support organisation sees it.
struct ProgressPassageInventory {
    QString pericopeId;
    QString indexReference;
    QString displayLabel;
    bool hasRecording = false;
    qint64 recordingCount = 0;
    QString publishedRecordingId;
    qint64 durationMs = 0;
    QString workflowStatus = QStringLiteral("draft");
    qint64 commentCount = 0;
    std::optional<Timestamp> lastUpdatedAt;

    [[nodiscard]] Json toJson() const;
    [[nodiscard]] static ProgressPassageInventory fromJson(const Json& json);

    bool operator==(const ProgressPassageInventory&) const = default;
};

/// The plain summary of a project's progress that is uploaded beside each checkpoint.
struct ProgressInventory {
    qint64 version = 1;
    /// The backend's backup project id.
    QString projectId;
    QString orgId;
    std::optional<Timestamp> computedAt;
    std::optional<Timestamp> lastActivityAt;
    qint64 recordingCount = 0;
    qint64 commentCount = 0;
    QList<ProgressPassageInventory> passages;

    [[nodiscard]] Json toJson() const;
    /// Throws `JsonError` for a passage that is no object.
    [[nodiscard]] static ProgressInventory fromJson(const Json& json);

    bool operator==(const ProgressInventory&) const = default;
};

} // namespace orvel
