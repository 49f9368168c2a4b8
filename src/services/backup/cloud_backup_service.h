#pragma once

#include <QObject>

#include "platform/folders/app_folders.h"
#include "services/backup/enrollment_service.h"
#include "services/backup/manual_backup.h"
#include "services/backup/payload_store.h"
#include "services/backup/progress_inventory_queue.h"

#include <memory>

namespace orvel {

class BundleServiceManagedCloudBackupBundleExporter;
class IdentityService;

/// What lives as long as the application and every backup shares: the states, the one upload
/// queue and the payload files.
/// The application's stores, which live as long as `queue` does: a backup that outlives them
/// ends quietly.
struct ManagedCloudBackupShared {
    ManagedCloudBackupStateService& states;
    ManagedCloudBackupUploadQueueService& queue;
    ManagedCloudBackupPayloadFileStore& payloads;
    IdentityService& identity;
    SecureStore& secrets;
    AppFolders folders;
    const Clock& clock;
};

/// The one way to back a project up to the cloud: checks it, makes sure it is enrolled and
/// active, stamps it and runs one backup sealed for the own identity and the support
/// organisation. Its worker records outcomes on the states and never pauses for being offline.
class ManagedCloudBackupCloudBackupService {
public:
    /// The API client and its HTTP client belong to the caller and must outlive the service.
    ManagedCloudBackupCloudBackupService(ManagedCloudBackupApiClient& api,
                                         ManagedCloudBackupShared shared);
    ~ManagedCloudBackupCloudBackupService();

    [[nodiscard]] QCoro::Task<ManagedCloudBackupManualBackupResult>
    backUpProject(Project project, DeviceIdentity identity,
                  ManagedCloudBackupProjectAccessors accessors,
                  qsizetype uploadLimit = ManagedCloudBackupUploadWorker::defaultLimit);

    /// Enrols a project that is marked for it again under its backup project id, with the
    /// identity's signed proof, and makes its failed uploads ready at once. Nothing for a project
    /// that is not marked.
    [[nodiscard]] QCoro::Task<> reconnectProject(QString localProjectId, DeviceIdentity identity);

    [[nodiscard]] ManagedCloudBackupUploadWorker& worker() { return _worker; }

private:
    QCoro::Task<CloudBackupState> rebind(QString localProjectId, DeviceIdentity identity,
                                         SigningKeyPair signing, ExchangeKeyPair exchange,
                                         CloudBackupState stored);
    QCoro::Task<CloudBackupState> activeOrEnrolledState(Project project, DeviceIdentity identity,
                                                        SigningKeyPair signing,
                                                        ExchangeKeyPair exchange);
    QCoro::Task<QList<TrustMember>> recipientMembers(DeviceIdentity identity,
                                                     CloudBackupState state);

    ManagedCloudBackupApiClient& _api;
    ManagedCloudBackupShared _shared;
    std::unique_ptr<BundleServiceManagedCloudBackupBundleExporter> _exporter;
    ManagedCloudBackupCheckpointPayloadBuilder _builder;
    ManagedCloudBackupCheckpointQueueService _checkpoints;
    ManagedCloudBackupProgressInventoryQueueService _inventories;
    HttpManagedCloudBackupSignedUploader _uploader;
    ManagedCloudBackupUploadWorker _worker;
    ManagedCloudBackupProjectBackupService _projectBackups;
    ManagedCloudBackupManualBackupService _manual;
    ManagedCloudBackupEnrollmentService _enrollment;
    /// Ends the flows of a service that went away before they touch it again.
    QObject _alive;
};

} // namespace orvel
