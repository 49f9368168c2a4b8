#pragma once

#include <QObject>

#include "models/comments/refine_comment.h"
#include "models/comments/user_image_reference.h"
#include "models/identity/device_identity.h"
#include "models/identity/trust_circle.h"
#include "models/passages/custom_passage.h"
#include "models/projects/project.h"
#include "models/takes/translation_recording.h"
#include "services/backup/payload_store.h"
#include "services/backup/records/upload_queue_entry.h"
#include "services/bundles/cloud_backup_bundle_exporter.h"
#include "services/security/crypto_keys.h"
#include "utils/task.h"

#include <QHash>

#include <functional>
#include <memory>

namespace orvel {

class Clock;
class ManagedCloudBackupUploadQueueService;

/// What a checkpoint holds and whom it is sealed for.
struct ManagedCloudBackupCheckpointRequest {
    QString orgId;
    QString backupProjectId;
    ManagedCloudBackupProjectSnapshot snapshot;
    DeviceIdentity identity;
    SigningKeyPair signingKeyPair;
    ExchangeKeyPair exchangeKeyPair;
    QList<TrustMember> recipientMembers;
    std::optional<HlcTimestamp> coversThroughHlc{};
    QString expectedBaseCheckpointId{};
    /// A new id from the building moment when none, or from the microsecond after the last
    /// one made when the clock has not moved on since.
    std::optional<QString> checkpointId{};
};

/// A checkpoint's entry and the file that holds its bytes.
struct ManagedCloudBackupPreparedPayload {
    CloudBackupUploadQueueEntry entry;
    MeasuredPayload file;
};

struct ManagedCloudBackupCheckpointQueueResult {
    CloudBackupUploadQueueEntry entry;
};

/// Writes the sealed sync bundle of a checkpoint; its path, which the caller takes over.
using ManagedCloudBackupBundleExporter = std::function<QCoro::Task<QString>(SyncCheckpoint)>;

/// Has a checkpoint's bundle written and describes it as a queue entry. The bundle is read once,
/// to hash it, and is never held in memory.
class ManagedCloudBackupCheckpointPayloadBuilder {
public:
    ManagedCloudBackupCheckpointPayloadBuilder(ManagedCloudBackupBundleExporter exporter,
                                               const Clock& clock);

    /// Refuses a blank organisation or project, no recipients and a checkpoint id of other
    /// characters than letters, digits, ".", "_" and "-".
    [[nodiscard]] QCoro::Task<ManagedCloudBackupPreparedPayload>
    buildSyncCheckpoint(ManagedCloudBackupCheckpointRequest request);

private:
    ManagedCloudBackupBundleExporter _exporter;
    const Clock& _clock;
    /// The microsecond of the last id made, so that no two are made for one.
    qint64 _lastIdMoment = 0;
    /// Ends the flows of a service that went away before they touch it again.
    QObject _alive;
};

/// Puts checkpoints into the payload store and the upload queue.
class ManagedCloudBackupCheckpointQueueService {
public:
    ManagedCloudBackupCheckpointQueueService(ManagedCloudBackupUploadQueueService& queue,
                                             ManagedCloudBackupPayloadFileStore& payloads,
                                             ManagedCloudBackupCheckpointPayloadBuilder& builder);

    [[nodiscard]] QCoro::Task<ManagedCloudBackupCheckpointQueueResult>
    queueSyncCheckpoint(ManagedCloudBackupCheckpointRequest request);

private:
    std::optional<ManagedCloudBackupCheckpointQueueResult>
    existingQueuedResult(const QString& id) const;
    /// Moves a built checkpoint into the payload store and the queue.
    QCoro::Task<ManagedCloudBackupCheckpointQueueResult>
    queuePrepared(ManagedCloudBackupPreparedPayload prepared);

    ManagedCloudBackupUploadQueueService& _queue;
    ManagedCloudBackupPayloadFileStore& _payloads;
    ManagedCloudBackupCheckpointPayloadBuilder& _builder;
    /// Ends the flows of a service that went away before they touch it again.
    QObject _alive;
};

/// Refuses, as the argument `name`, an id that cannot name a checkpoint or an inventory in an
/// object path.
void refuseUnsafeObjectId(const char* name, const QString& id);

} // namespace orvel
