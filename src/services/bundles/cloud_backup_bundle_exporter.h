#pragma once

#include "services/bundles/bundle_service.h"

namespace orvel {

struct TrustMember;

/// What one backup of a project sends.
struct ManagedCloudBackupProjectSnapshot {
    Project project;
    QList<TranslationRecording> recordings;
    /// Take id to audio file, for the takes whose file exists.
    QHash<QString, QString> recordingFiles;
    QList<RefineComment> comments;
    QList<CustomPassage> customPassages;
    QList<UserImageReference> imageReferences;
};

/// What a backup of one project seals, whether a checkpoint in the cloud or a project of a
/// recovery package.
struct SyncCheckpoint {
    /// Becomes the bundle id; none gives a new one.
    std::optional<QString> checkpointId;
    ManagedCloudBackupProjectSnapshot snapshot;
    DeviceIdentity identity;
    SigningKeyPair signingKeyPair;
    ExchangeKeyPair exchangeKeyPair;
    QList<BundleRecipient> recipientMembers;
};

/// A member of a trust circle as a backup seals for them.
[[nodiscard]] BundleRecipient bundleRecipientOf(const TrustMember& member);

/// Writes a sync bundle with the project's full state, which every recipient must be able to
/// open. The path of the bundle in the temporary folder; the caller reads it and deletes it. Fails
/// as `BundleService::exportBundle` does.
[[nodiscard]] QCoro::Task<QString> exportSyncCheckpoint(BundleService& bundles,
                                                        SyncCheckpoint checkpoint);

/// Writes the cloud backup's checkpoints. It owns its bundle service.
class BundleServiceManagedCloudBackupBundleExporter {
public:
    BundleServiceManagedCloudBackupBundleExporter(AppFolders folders, const Clock& clock);

    [[nodiscard]] BundleService& service() { return *_service; }

    /// As `exportSyncCheckpoint`.
    [[nodiscard]] QCoro::Task<QString> exportSyncBundle(SyncCheckpoint checkpoint);

private:
    std::unique_ptr<BundleService> _service;
};

} // namespace orvel
