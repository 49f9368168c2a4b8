/*
 * Turns a project's takes and comments into a progress summary and queues it for upload. The
 * builder computes the summary from its arguments alone, while the service brings in the clock,
 * the payload files and the queue; a request carries the rest of what one run needs.
 */
#pragma once

#include <QObject>

#include "models/comments/refine_comment.h"
#include "models/projects/project.h"
#include "models/takes/translation_recording.h"
#include "services/backup/records/hlc_timestamp.h"
#include "services/backup/records/progress_inventory.h"
#include "utils/task.h"

namespace orvel {

class Clock;
class ManagedCloudBackupPayloadFileStore;
class ManagedCloudBackupUploadQueueService;

/// The plain summary of a project's progress per passage, for the support organisation.
class ManagedCloudBackupProgressInventoryBuilder {
public:
    [[nodiscard]] static ProgressInventory build(const QString& backupProjectId,
                                                 const QList<RefineComment>& comments,
                                                 Timestamp computedAt, const QString& orgId,
                                                 const Project& project,
                                                 const QList<TranslationRecording>& recordings);
};

struct ManagedCloudBackupProgressInventoryRequest {
    QString orgId;
    QString backupProjectId;
    Project project;
    // Required, as the queue entry is stamped with it; a caller without a stamp has to leave the
    // inventory out.
    HlcTimestamp hlc;
    QList<TranslationRecording> recordings;
    QList<RefineComment> comments;
    // Blank counts as not given, and the id is then made from the time. Giving the same id again
    // queues nothing new while its entry is still found.
    std::optional<QString> inventoryId{};
};

/// Queues one inventory beside each checkpoint.
class ManagedCloudBackupProgressInventoryQueueService {
public:
    ManagedCloudBackupProgressInventoryQueueService(ManagedCloudBackupUploadQueueService& queue,
                                                    ManagedCloudBackupPayloadFileStore& payloads,
                                                    const Clock& clock);

    [[nodiscard]] QCoro::Task<>
    queueProgressInventory(ManagedCloudBackupProgressInventoryRequest request);

private:
    QCoro::Task<bool> alreadyQueued(QString id);

    // The queue, the payload files and the clock are borrowed and must outlive the service.
    ManagedCloudBackupUploadQueueService& _queue;
    ManagedCloudBackupPayloadFileStore& _payloads;
    const Clock& _clock;
    /// Ends the flows of a service that went away before they touch it again.
    QObject _alive;
};

} // namespace orvel
