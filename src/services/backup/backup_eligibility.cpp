/*
 * Decides by a fixed chain of checks whether a project may be backed up; the first rule that fails
 * gives the reason.
 */
#include "services/backup/backup_eligibility.h"

#include "models/projects/project.h"

namespace orvel {
namespace {

constexpr ManagedCloudBackupEligibility refused(ManagedCloudBackupEligibilityReason reason) {
    return {.allowed = false, .reason = reason};
}

constexpr ManagedCloudBackupEligibility eligible{
    .allowed = true, .reason = ManagedCloudBackupEligibilityReason::eligible};

} // namespace

// The order decides which reason is reported: a resource project made by someone else is refused
// as notProjectCreator, not as resourceProject.
ManagedCloudBackupEligibility ManagedCloudBackupEligibilityService::checkProject(
    const QString& identityFingerprint, const Project& project, bool hasExplicitManagedGrant) {
    using Reason = ManagedCloudBackupEligibilityReason;
    if (identityFingerprint.isEmpty()) {
        return refused(Reason::missingIdentity);
    }
    if (project.deletedAt) {
        return refused(Reason::deletedProject);
    }
    if (project.creatorFingerprint.isEmpty()) {
        return refused(Reason::legacyProjectNeedsClaim);
    }
    // The grant stands after the first three checks, so it cannot lift a missing identity, a
    // deleted project or an unclaimed one. Moving it up would.
    if (hasExplicitManagedGrant) {
        return eligible;
    }
    if (project.creatorFingerprint != identityFingerprint) {
        return refused(Reason::notProjectCreator);
    }
    if (project.projectType == ProjectType::resource) {
        return refused(Reason::resourceProject);
    }
    if (isRestrictedImportedProject(project)) {
        return refused(Reason::importedWorkflowProject);
    }
    return eligible;
}

// A project without a bundle type was not imported as a bundle and is unrestricted, as is one that
// came by sync.
bool ManagedCloudBackupEligibilityService::isRestrictedImportedProject(const Project& project) {
    return project.bundleType && *project.bundleType != BundleType::sync;
}

} // namespace orvel
