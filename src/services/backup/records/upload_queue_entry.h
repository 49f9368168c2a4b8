#pragma once

#include "services/backup/records/backup_codes.h"
#include "services/backup/records/hlc_timestamp.h"
#include "utils/ordered_map.h"

#include <optional>

namespace orvel {

/// One upload waiting in the persistent queue. Its id is unique in the queue and names its
/// payload file; for a checkpoint it is the checkpoint id.
struct CloudBackupUploadQueueEntry {
    qint64 version = 1;
    QString id;
    /// The backend's backup project id.
    QString projectId;
    QString orgId;
    CloudBackupUploadKind kind = CloudBackupUploadKind::entityVersion;
    QString objectPath;
    /// Lower-case hexadecimal SHA-256 of the payload.
    QString objectSha256;
    qint64 objectSizeBytes = 0;
    std::optional<HlcTimestamp> hlc;
    OrderedMap<QString, QString> metadata;
    CloudBackupUploadStatus status = CloudBackupUploadStatus::queued;
    qint64 attemptCount = 0;
    std::optional<Timestamp> createdAt;
    std::optional<Timestamp> updatedAt;
    std::optional<Timestamp> nextAttemptAt;
    QString lastError;

    struct Changes {
        CloudBackupUploadStatus status;
        Timestamp updatedAt;
        std::optional<qint64> attemptCount{};
        std::optional<Timestamp> createdAt{};
        std::optional<Timestamp> nextAttemptAt{};
        std::optional<QString> lastError{};
    };
    [[nodiscard]] CloudBackupUploadQueueEntry copyWith(const Changes& changes) const;

    /// Queued or failed, and not waiting for a later attempt.
    [[nodiscard]] bool isReady(Timestamp now) const;

    [[nodiscard]] Json toJson() const;
    /// Throws `JsonError` for a text field of another type or a value that is no object.
    [[nodiscard]] static CloudBackupUploadQueueEntry fromJson(const Json& json);

    bool operator==(const CloudBackupUploadQueueEntry&) const = default;
};

} // namespace orvel
