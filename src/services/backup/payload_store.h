#pragma once

#include "services/backup/records/upload_queue_entry.h"
#include "utils/task.h"

#include <QByteArray>

namespace orvel {

/// A payload file as it was measured while it was read once.
struct MeasuredPayload {
    QString path;
    QString sha256;
    qint64 sizeBytes = 0;
};

/// One payload file per queue entry, in "managed_cloud_backup/payloads" of the support folder.
/// Bytes go in only when they match their entry's size and checksum. Files are read and written
/// on workers.
class ManagedCloudBackupPayloadFileStore {
public:
    /// `supportFolder` is the application support folder.
    explicit ManagedCloudBackupPayloadFileStore(const QString& supportFolder);

    /// The entry id made safe, with ".bin". Refuses an id that is blank.
    [[nodiscard]] QString payloadPath(const QString& entryId) const;

    /// Checks the bytes against the entry and writes them durably.
    [[nodiscard]] QCoro::Task<> savePayload(QByteArray bytes, CloudBackupUploadQueueEntry entry);
    /// Moves a measured file into the entry's place, when it matches the entry.
    [[nodiscard]] QCoro::Task<> adoptPayload(MeasuredPayload payload,
                                             CloudBackupUploadQueueEntry entry);
    /// The whole payload, for small ones such as inventories.
    [[nodiscard]] QCoro::Task<QByteArray> loadPayload(CloudBackupUploadQueueEntry entry);
    /// Reads the entry's file once and checks it; throws `ManagedCloudBackupPayloadException`.
    [[nodiscard]] QCoro::Task<> verifyPayload(CloudBackupUploadQueueEntry entry);
    [[nodiscard]] bool hasPayload(const QString& entryId) const;
    void deletePayload(const QString& entryId) const;

    /// Deletes the payload files of no entry, such as one that a crash left between writing a
    /// payload and queueing its entry. The files are listed at the call, so that what is saved
    /// afterwards stays.
    [[nodiscard]] QCoro::Task<> sweepPayloadsExcept(QStringList entryIds) const;

    /// Hashes a file as it reads it, on a worker.
    [[nodiscard]] static QCoro::Task<MeasuredPayload> measure(QString path);

    /// The checks, in order, of bytes measured against an entry.
    static void checkAgainst(qint64 sizeBytes, const QString& sha256,
                             const CloudBackupUploadQueueEntry& entry);

private:
    QString _support;
    QString _folder;
};

} // namespace orvel
