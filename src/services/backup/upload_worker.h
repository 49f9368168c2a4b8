#pragma once

#include <QObject>

#include "services/backup/records/backend_answers.h"
#include "services/backup/records/upload_queue_entry.h"
#include "utils/task.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <exception>
#include <functional>

namespace orvel {

class ConnectivityProvider;
class HttpClient;
class ManagedCloudBackupApiClient;
class ManagedCloudBackupPayloadFileStore;
class ManagedCloudBackupStateService;
class ManagedCloudBackupUploadQueueService;

/// What one pass of the upload worker did.
struct ManagedCloudBackupUploadWorkerResult {
    qint64 attemptedCount = 0;
    qint64 uploadedCount = 0;
    qint64 failedCount = 0;
    qint64 skippedCount = 0;
    bool alreadyRunning = false;
    bool pausedForOffline = false;
    /// Entry id to the backend's id of each checkpoint completed in the pass.
    QHash<QString, QString> completedCheckpointIds;
};

/// Stores one payload at a signed storage address with an HTTP PUT, streamed from its file.
class HttpManagedCloudBackupSignedUploader {
public:
    /// The API client gives the headers and the backend's address, to which alone the upload may
    /// go.
    explicit HttpManagedCloudBackupSignedUploader(ManagedCloudBackupApiClient& api);

    /// Throws `ManagedCloudBackupSignedUploadException` for any answer outside 200 to 299.
    [[nodiscard]] QCoro::Task<> upload(QString filePath, qint64 sizeBytes,
                                       ManagedCloudBackupUploadUrl address);

private:
    ManagedCloudBackupApiClient& _api;
    /// Ends the flows of a service that went away before they touch it again.
    QObject _alive;
};

/// The text stored on a failed entry: what went wrong, never a token or an address.
[[nodiscard]] QString safeUploadErrorText(const std::exception_ptr& error);

/// Empties the upload queue: up to ten ready entries a pass, each checked, stored at a signed
/// address, confirmed and removed, or marked failed for a retry 300 seconds later. It pauses while
/// the computer is offline, and records on a project's state what became of its newest checkpoint
/// and how many of its uploads still wait.
/// A project that the backend refuses to this session is marked for binding again.
class ManagedCloudBackupUploadWorker {
public:
    struct Services {
        ManagedCloudBackupUploadQueueService& queue;
        ManagedCloudBackupApiClient& api;
        ManagedCloudBackupPayloadFileStore& payloads;
        HttpManagedCloudBackupSignedUploader& uploader;
        /// None: the worker never pauses for being offline.
        const ConnectivityProvider* connectivity = nullptr;
        /// Where checkpoint outcomes are recorded; none records nothing.
        ManagedCloudBackupStateService* states = nullptr;
    };

    static constexpr qsizetype defaultLimit = 10;

    explicit ManagedCloudBackupUploadWorker(Services services);

    /// A limit of 0 or less is refused, unless the pass is refused first.
    [[nodiscard]] QCoro::Task<ManagedCloudBackupUploadWorkerResult>
    runOnce(qsizetype limit = defaultLimit);

private:
    QCoro::Task<std::optional<QString>> upload(CloudBackupUploadQueueEntry entry);
    /// Lets `mark` record the outcome of a checkpoint on its project's state, with the project's
    /// pending count; of any other upload, and of a checkpoint that a later one overtook, only the
    /// count is recorded.
    void recordOutcome(
        const CloudBackupUploadQueueEntry& entry,
        const std::function<void(ManagedCloudBackupStateService&, const QString&, qint64)>& mark);
    /// Marks the project's states for a new enrolment under their backup project id.
    void askForRebind(const QString& backupProjectId);
    /// The backup projects whose cloud backup is off now; none without states.
    [[nodiscard]] QSet<QString> heldBackupProjectIds() const;

    Services _services;
    /// Ends the flows of a service that went away before they touch it again.
    QObject _alive;
};

/// One worker pass followed by the refresh of every project's pending upload count.
class ManagedCloudBackupDrainService {
public:
    ManagedCloudBackupDrainService(ManagedCloudBackupStateService& states,
                                   ManagedCloudBackupUploadQueueService& queue,
                                   ManagedCloudBackupUploadWorker& worker);

    [[nodiscard]] QCoro::Task<ManagedCloudBackupUploadWorkerResult>
    drainOnce(qsizetype limit = ManagedCloudBackupUploadWorker::defaultLimit);

private:
    ManagedCloudBackupStateService& _states;
    ManagedCloudBackupUploadQueueService& _queue;
    ManagedCloudBackupUploadWorker& _worker;
    /// Ends the flows of a service that went away before they touch it again.
    QObject _alive;
};

} // namespace orvel
