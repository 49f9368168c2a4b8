#pragma once

#include "services/bundles/bundle_service.h"

namespace orvel {

/// What a backup checkpoint of one project carries.
struct SyncCheckpoint {
    /// Becomes the bundle id.
    QString checkpointId;
    Project project;
    QList<TranslationRecording> recordings;
    QHash<QString, QString> recordingFiles;
    QList<RefineComment> comments;
    QList<CustomPassage> customPassages;
    QList<UserImageReference> imageReferences;
    DeviceIdentity identity;
    SigningKeyPair signingKeyPair;
    ExchangeKeyPair exchangeKeyPair;
    QList<BundleRecipient> recipientMembers;
};

/// Writes the cloud backup's checkpoints: sealed sync bundles with the full project state, which
/// every recipient must be able to open. It owns its bundle service.
class BundleServiceManagedCloudBackupBundleExporter {
public:
    BundleServiceManagedCloudBackupBundleExporter(AppFolders folders, const Clock& clock);

    [[nodiscard]] BundleService& service() { return *_service; }

    /// The path of the bundle in the temporary folder; the caller reads it and deletes it. Fails
    /// as `BundleService::exportBundle` does.
    [[nodiscard]] QCoro::Task<QString> exportSyncBundle(SyncCheckpoint checkpoint);

private:
    std::unique_ptr<BundleService> _service;
};

} // namespace orvel
