#pragma once

#include "services/backup/records/backup_errors.h"

namespace orvel {

struct Project;

/// Whether a project may be backed up to the cloud, and why not.
struct ManagedCloudBackupEligibility {
    bool allowed = false;
    ManagedCloudBackupEligibilityReason reason = ManagedCloudBackupEligibilityReason::eligible;

    bool operator==(const ManagedCloudBackupEligibility&) const = default;
};

/// Cloud backup is for projects that this identity created and that are no copy of someone
/// else's workflow.
class ManagedCloudBackupEligibilityService {
public:
    /// `identityFingerprint` is empty when there is no identity. An explicit grant lifts the
    /// creator, resource and imported-workflow rules.
    [[nodiscard]] static ManagedCloudBackupEligibility
    checkProject(const QString& identityFingerprint, const Project& project,
                 bool hasExplicitManagedGrant = false);

    [[nodiscard]] static bool isRestrictedImportedProject(const Project& project);
};

} // namespace orvel
