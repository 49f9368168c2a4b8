#pragma once

#include "services/backup/records/upload_queue_entry.h"
#include "utils/task.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>

namespace orvel {

class Clock;
class ManagedCloudBackupPayloadFileStore;
class PreferenceStore;

/// The persistent queue of uploads, ordered by creation time and then id. One instance serves
/// the whole application, so that no copy of the queue overwrites another, and it lets one upload
/// pass run at a time. Every change is written at once, whole, under one preference key.
class ManagedCloudBackupUploadQueueService : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::seconds retryDelay{300};

    /// With `payloads`, the first load of the queue deletes their files of no entry.
    ManagedCloudBackupUploadQueueService(PreferenceStore& preferences, const Clock& clock,
                                         const ManagedCloudBackupPayloadFileStore* payloads = {});

    /// Loads the stored queue, skipping entries that cannot be read, and turns entries that were
    /// uploading when the last run ended back into queued ones.
    void initialize();
    [[nodiscard]] bool isInitialized() const { return _initialized; }
    /// `initialize` unless it ran: the first user of the queue loads it.
    void ensureInitialized() {
        if (!_initialized) {
            initialize();
        }
    }

    // Each of the following throws `CloudBackupStateError` before `initialize`.
    [[nodiscard]] QList<CloudBackupUploadQueueEntry> entries() const;
    [[nodiscard]] std::optional<CloudBackupUploadQueueEntry> entry(const QString& id) const;
    /// The entry already queued under the same id wins. Otherwise the entries of `replacing` go
    /// in the same write.
    CloudBackupUploadQueueEntry enqueue(const CloudBackupUploadQueueEntry& entry,
                                        const QStringList& replacing = {});
    /// The ids of the entries that a newer entry of their backup project and kind holds all of,
    /// in queue order: those that wait for an attempt, the entry itself aside. An entry under way
    /// is not among them.
    [[nodiscard]] QStringList replacedBy(const CloudBackupUploadQueueEntry& newer) const;
    /// The entries due now, in queue order, but those of the backup projects `held`.
    [[nodiscard]] QList<CloudBackupUploadQueueEntry>
    readyEntries(qsizetype limit, const QSet<QString>& held = {}) const;
    bool markUploading(const QString& id);
    /// Removes the entry; `checkpointId` is what the backend called a completed checkpoint.
    bool markCompleted(const QString& id, const QString& checkpointId = {});
    bool markFailed(const QString& id, const QString& error);
    /// Makes the failed entries of a backup project ready at once, once what failed them is
    /// mended. Whether there were any.
    bool retryNow(const QString& projectId);
    /// Entries of a backup project in any status; all entries for an empty id.
    [[nodiscard]] qint64 pendingCount(const QString& projectId = {}) const;
    /// When the next entry outside the backup projects `held` becomes ready: now when one is,
    /// none when nothing waits.
    [[nodiscard]] std::optional<Timestamp> nextAttemptAt(const QSet<QString>& held = {}) const;
    /// The backend's id of a checkpoint that some pass completed in this run.
    [[nodiscard]] std::optional<QString> completedCheckpointId(const QString& entryId) const;

    /// True once every change so far is durable.
    [[nodiscard]] QCoro::Task<bool> flush();

    /// One upload pass at a time per application.
    [[nodiscard]] bool tryBeginPass();
    void endPass();
    [[nodiscard]] bool isPassRunning() const { return _passRunning; }

signals:
    void changed();
    /// A pass of any worker ended; entries it failed now wait for their retry.
    void passEnded();

private:
    void requireInitialized() const;
    void sortAndPersist();
    void persist();

    void sweepPayloadsOfNoEntry() const;

    PreferenceStore& _preferences;
    const Clock& _clock;
    const ManagedCloudBackupPayloadFileStore* _payloads;
    QList<CloudBackupUploadQueueEntry> _entries;
    QHash<QString, QString> _completedCheckpoints;
    bool _initialized = false;
    bool _passRunning = false;
};

/// Deletes the payloads of entries that left the queue, once the queue without them is durable,
/// so that a crash in between never leaves an entry whose payload is gone. A failure to delete
/// leaves the file for the next start's sweep.
QCoro::Task<> deletePayloadsOnceDurable(ManagedCloudBackupUploadQueueService& queue,
                                        const ManagedCloudBackupPayloadFileStore& payloads,
                                        QStringList ids);

/// The entry queued under `id`, or none. An entry whose payload is gone is of no use to send, so
/// it throws `ManagedCloudBackupPayloadException`, saying that the payload of `kind` (as
/// "checkpoint") was not found.
[[nodiscard]] std::optional<CloudBackupUploadQueueEntry>
queuedEntryWithPayload(const ManagedCloudBackupUploadQueueService& queue,
                       const ManagedCloudBackupPayloadFileStore& payloads, const QString& id,
                       QStringView kind);

/// Queues `entry`, whose payload is stored already, in place of the waiting entries `replacing`,
/// and deletes their payloads once the queue without them is durable. When the queue refuses the
/// entry, its payload goes too. Gives the entry as queued once the queue holding it is durable,
/// and throws `ManagedCloudBackupPayloadException` when the disk refuses it.
[[nodiscard]] QCoro::Task<CloudBackupUploadQueueEntry>
enqueueStoredPayload(ManagedCloudBackupUploadQueueService& queue,
                     const ManagedCloudBackupPayloadFileStore& payloads,
                     CloudBackupUploadQueueEntry entry, QStringList replacing);

} // namespace orvel
