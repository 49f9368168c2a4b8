#pragma once

#include <QObject>

#include "services/backup/checkpoint_queue.h"
#include "services/backup/records/cloud_backup_state.h"
#include "services/backup/upload_worker.h"

#include <functional>

namespace orvel {

class ManagedCloudBackupProgressInventoryQueueService;
class OrvelAppState;
class PreferenceStore;

/// How a backup reads a project's work from the application's state.
struct ManagedCloudBackupProjectAccessors {
    /// The project's takes that are not deleted, source takes included.
    std::function<QList<TranslationRecording>(const QString& projectId)> recordingsForProject;
    std::function<QList<RefineComment>(const QString& projectId)> commentsForProject;
    /// None gives no image references.
    std::function<QList<UserImageReference>(const QString& projectId)> imageReferencesForProject{};
    std::function<QList<CustomPassage>(const QString& projectId)> customPassagesForProject{};
    /// Ends once all of the records have been read, as the comments are read after the first
    /// screen, and throws when some could not be: no snapshot goes without them. None when they
    /// are read already.
    std::function<QCoro::Task<>()> recordsRead{};
};

/// How a backup reads a project's takes, comments, pictures and passages from the application.
[[nodiscard]] ManagedCloudBackupProjectAccessors
cloudBackupAccessorsOf(OrvelAppState& state, PreferenceStore& preferences);

/// Gathers a project's snapshot; the files are looked for on a worker. `collected` runs the moment
/// the records are read, before anything can change them.
[[nodiscard]] QCoro::Task<ManagedCloudBackupProjectSnapshot>
collectProjectSnapshot(Project project, ManagedCloudBackupProjectAccessors accessors,
                       std::function<void()> collected = {});

/// What one backup of a project sends and how far it goes, whoever asks for it.
struct ManagedCloudBackupProjectBackupContent {
    Project project;
    DeviceIdentity identity;
    SigningKeyPair signingKeyPair;
    ExchangeKeyPair exchangeKeyPair;
    QList<TrustMember> recipientMembers;
    ManagedCloudBackupProjectAccessors accessors;
    std::optional<HlcTimestamp> coversThroughHlc{};
    /// Stamps the checkpoint the moment the project is collected, in place of `coversThroughHlc`:
    /// of two backups, the one that collected the project later then carries the later stamp.
    std::function<HlcTimestamp()> stampOnCollection{};
    std::optional<QString> checkpointId{};
    bool hasExplicitManagedGrant = false;
    bool runUpload = true;
    std::optional<qsizetype> uploadLimit{};
    /// Runs once the checkpoint and its inventory wait in the queue, before any of it is sent.
    std::function<void()> queued{};
};

struct ManagedCloudBackupProjectBackupRequest {
    CloudBackupState cloudState;
    ManagedCloudBackupProjectBackupContent content;
};

struct ManagedCloudBackupProjectBackupResult {
    ManagedCloudBackupCheckpointQueueResult checkpointResult;
    ManagedCloudBackupUploadWorkerResult uploadResult;
};

/// One backup of one enrolled project: checks, a checkpoint and an inventory in the queue, and
/// a worker pass unless told not to.
class ManagedCloudBackupProjectBackupService {
public:
    ManagedCloudBackupProjectBackupService(
        ManagedCloudBackupCheckpointQueueService& checkpoints,
        ManagedCloudBackupProgressInventoryQueueService& inventories,
        ManagedCloudBackupUploadWorker& worker);

    [[nodiscard]] QCoro::Task<ManagedCloudBackupProjectBackupResult>
    backUpNow(ManagedCloudBackupProjectBackupRequest request);

private:
    /// Queues the checkpoint. One that fails for a recording that cannot be read fails in words
    /// that name it; one that fails only for pictures that cannot be read is queued without them.
    [[nodiscard]] QCoro::Task<ManagedCloudBackupCheckpointQueueResult>
    queueCheckpoint(ManagedCloudBackupCheckpointRequest request);

    ManagedCloudBackupCheckpointQueueService& _checkpoints;
    ManagedCloudBackupProgressInventoryQueueService& _inventories;
    ManagedCloudBackupUploadWorker& _worker;
    /// Ends the flows of a service that went away before they touch it again.
    QObject _alive;
};

} // namespace orvel
