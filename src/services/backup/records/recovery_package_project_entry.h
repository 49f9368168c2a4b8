#pragma once

#include "services/backup/records/cloud_backup_state.h"

namespace orvel {

/// One project of a recovery package's index.
struct RecoveryPackageProjectEntry {
    /// The local project id.
    QString id;
    QString name;
    QString bundleFilename;
    QString creatorFingerprint;
    bool ownedByCurrentIdentity = false;
    std::optional<CloudBackupState> cloudBackupState;

    [[nodiscard]] Json toJson() const;
    [[nodiscard]] static RecoveryPackageProjectEntry fromJson(const Json& json);

    bool operator==(const RecoveryPackageProjectEntry&) const = default;
};

} // namespace orvel
