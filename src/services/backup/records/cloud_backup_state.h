#pragma once

#include "services/backup/records/backup_codes.h"
#include "services/backup/records/hlc_timestamp.h"

#include <optional>

namespace orvel {

/// The cloud backup state of one local project, kept under the local project's id.
struct CloudBackupState {
    qint64 version = 1;
    /// The backend's backup project id.
    QString projectId;
    QString orgId;
    QString creatorFingerprint;
    bool enabled = false;
    CloudBackupEnrollmentStatus enrollmentStatus = CloudBackupEnrollmentStatus::active;
    CloudBackupNetworkPolicy networkPolicy = CloudBackupNetworkPolicy::wifiOnly;
    /// Seeds the clock of the next backup.
    std::optional<HlcTimestamp> lastEntityHlc;
    QString lastCheckpointId;
    std::optional<Timestamp> lastSuccessfulBackupAt;
    qint64 pendingUploadCount = 0;
    QString lastError;
    /// Restored from a recovery package: the project must be enrolled again before it backs up.
    bool requiresAuthRebind = false;

    /// What a copy may change; a field left empty keeps its value.
    struct Changes {
        std::optional<bool> enabled;
        std::optional<CloudBackupEnrollmentStatus> enrollmentStatus;
        std::optional<HlcTimestamp> lastEntityHlc;
        std::optional<QString> lastCheckpointId;
        std::optional<Timestamp> lastSuccessfulBackupAt;
        std::optional<qint64> pendingUploadCount;
        std::optional<QString> lastError;
        std::optional<bool> requiresAuthRebind;
    };
    [[nodiscard]] CloudBackupState copyWith(const Changes& changes) const;

    /// Both ids are set.
    [[nodiscard]] bool hasIdentifiers() const;
    /// Enabled and active.
    [[nodiscard]] bool isActive() const;
    /// The newest checkpoint queued of the project is stamped after `stamp`.
    [[nodiscard]] bool overtakes(const std::optional<HlcTimestamp>& stamp) const;

    [[nodiscard]] Json toJson() const;
    /// Throws `JsonError` for a text field of another type or a value that is no object.
    [[nodiscard]] static CloudBackupState fromJson(const Json& json);

    bool operator==(const CloudBackupState&) const = default;
};

} // namespace orvel
