/*
 * Turns the checkpoint of a project into a sync bundle by laying its fields out as the request and
 * the options of the bundle service, which does the actual export. The class only adds a service
 * of its own, so code that already has one can call the free function directly.
 */
#include "services/bundles/cloud_backup_bundle_exporter.h"

#include "models/identity/trust_recipients.h"
#include "utils/literals.h"

namespace orvel {

// Takes over just the name, the fingerprint and the exchange key; "unknown" is the fallback given
// for the name.
BundleRecipient bundleRecipientOf(const TrustMember& member) {
    return {.displayName = trustMemberDisplayName(member, u"unknown"_s),
            .fingerprint = member.fingerprint,
            .publicExchangeKey = member.publicExchangeKey};
}

// The checkpoint is taken by value and its fields are moved on, so a caller that still needs its
// data must pass a copy.
QCoro::Task<QString> exportSyncCheckpoint(BundleService& bundles, SyncCheckpoint checkpoint) {
    ManagedCloudBackupProjectSnapshot& work = checkpoint.snapshot;
    return bundles.exportBundle({.bundleType = BundleType::sync,
                                 .comments = std::move(work.comments),
                                 .customPassages = std::move(work.customPassages),
                                 .imageReferences = std::move(work.imageReferences),
                                 .project = std::move(work.project),
                                 .recordingFiles = std::move(work.recordingFiles),
                                 .recordings = std::move(work.recordings),
                                 .securityLevel = SecurityLevel::trusted},
                                {.identity = std::move(checkpoint.identity),
                                 .signingKeyPair = std::move(checkpoint.signingKeyPair),
                                 .exchangeKeyPair = std::move(checkpoint.exchangeKeyPair),
                                 .recipientMembers = std::move(checkpoint.recipientMembers),
                                 .requireAllRecipients = true,
                                 .includeFullProjectState = true,
                                 .id = std::move(checkpoint.checkpointId)});
}

// The service lives on the heap, so a reference from `service()` stays good if the exporter itself
// is moved.
BundleServiceManagedCloudBackupBundleExporter::BundleServiceManagedCloudBackupBundleExporter(
    AppFolders folders, const Clock& clock)
    : _service(std::make_unique<BundleService>(std::move(folders), clock)) {}

QCoro::Task<QString>
BundleServiceManagedCloudBackupBundleExporter::exportSyncBundle(SyncCheckpoint checkpoint) {
    return exportSyncCheckpoint(*_service, std::move(checkpoint));
}

} // namespace orvel
