/*
 * Keeps one payload file per upload queue entry, under a name derived from the entry's id. A
 * payload arrives either as bytes or as an already measured file, and both are compared with the
 * size and checksum in the entry before the disk is changed. Later the file can be loaded,
 * measured again against its entry, deleted, or swept away once its entry is no longer listed.
 * Reading, writing and hashing of files run off the calling thread, while existence checks, the
 * folder listing and single deletions run on it.
 */
#include "services/backup/payload_store.h"

#include "services/backup/records/backup_errors.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/hash.h"
#include "utils/pattern.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace orvel {
namespace {

// An id such as " a/b:1 " becomes "a_b_1.bin": slashes are replaced too, so the name adds no
// subfolder. A blank id throws, and so does every method that builds a path from one.
QString safeEntryName(const QString& entryId) {
    static const Pattern unsafe(u"[^A-Za-z0-9._-]");
    const QString trimmed = entryId.trimmed();
    if (trimmed.isEmpty()) {
        throw CloudBackupArgumentError(QStringLiteral("entryId"),
                                       QStringLiteral("must not be empty"), entryId);
    }
    return unsafe.replaceAll(trimmed, u"_") + QStringLiteral(".bin");
}

/// Makes the payloads' folder, and the support folder as the application's folders would, but not
/// the profile's folder that holds it: one that went away, made again, would hide the payloads
/// once the real one came back.
void ensurePayloadFolder(const QString& support, const QString& folder) {
    // For a support folder "/p/support" the folder that must already exist is "/p".
    if (const QString profile = QFileInfo(support).path();
        support.isEmpty() || !QFileInfo(profile).isDir()) {
        throw FileError(profile, QStringLiteral("The folder is missing"));
    }
    ensureFolder(folder);
}

} // namespace

// Only paths are worked out here; the folder is made by the first save or adoption.
ManagedCloudBackupPayloadFileStore::ManagedCloudBackupPayloadFileStore(const QString& supportFolder)
    : _support(supportFolder),
      _folder(QDir(supportFolder).filePath(QStringLiteral("managed_cloud_backup/payloads"))) {}

QString ManagedCloudBackupPayloadFileStore::payloadPath(const QString& entryId) const {
    return QDir(_folder).filePath(safeEntryName(entryId));
}

// The size is compared first, so 9 bytes against an entry of 10 are reported as a size mismatch
// even when the entry has no checksum. The digests are compared as exact text, so the entry must
// hold the same hex form that the hasher gives.
void ManagedCloudBackupPayloadFileStore::checkAgainst(qint64 sizeBytes, const QString& sha256,
                                                      const CloudBackupUploadQueueEntry& entry) {
    if (sizeBytes != entry.objectSizeBytes) {
        throw ManagedCloudBackupPayloadException(
            QStringLiteral("Payload size did not match queue metadata"));
    }
    if (entry.objectSha256.isEmpty()) {
        throw ManagedCloudBackupPayloadException(
            QStringLiteral("Payload checksum was missing from queue metadata"));
    }
    if (sha256 != entry.objectSha256) {
        throw ManagedCloudBackupPayloadException(
            QStringLiteral("Payload checksum did not match queue metadata"));
    }
}

QCoro::Task<> ManagedCloudBackupPayloadFileStore::savePayload(QByteArray bytes,
                                                              CloudBackupUploadQueueEntry entry) {
    checkAgainst(bytes.size(), sha256Hex(bytes), entry);
    const QString path = payloadPath(entry.id);
    // The job captures copies and not the store itself, so it does not depend on the store while
    // it runs. The byte array is implicitly shared, so capturing it does not duplicate the
    // payload.
    co_await offThreadInBackground([support = _support, folder = _folder, path, bytes] {
        ensurePayloadFolder(support, folder);
        writeFileDurably(path, bytes);
    });
}

QCoro::Task<> ManagedCloudBackupPayloadFileStore::adoptPayload(MeasuredPayload payload,
                                                               CloudBackupUploadQueueEntry entry) {
    // Trusts the earlier measurement and does not read the file again, so the file must not change
    // between measuring and adopting. On a mismatch it stays where it was.
    checkAgainst(payload.sizeBytes, payload.sha256, entry);
    const QString path = payloadPath(entry.id);
    co_await offThreadInBackground(
        [support = _support, folder = _folder, path, from = payload.path] {
            ensurePayloadFolder(support, folder);
            moveFileDurably(from, path);
        });
}

QCoro::Task<QByteArray>
ManagedCloudBackupPayloadFileStore::loadPayload(CloudBackupUploadQueueEntry entry) {
    const QString path = payloadPath(entry.id);
    // The bytes are returned without being compared with the entry; that comparison belongs to
    // verifyPayload.
    auto bytes = co_await offThreadInBackground([path] { return tryReadFile(path); });
    if (!bytes) {
        throw ManagedCloudBackupPayloadException(
            QStringLiteral("Managed backup payload was not found"));
    }
    co_return std::move(*bytes);
}

QCoro::Task<> ManagedCloudBackupPayloadFileStore::verifyPayload(CloudBackupUploadQueueEntry entry) {
    const QString path = payloadPath(entry.id);
    // Spares a background job for a missing file. One that vanishes after this check still ends in
    // the same message, because measuring turns read errors into it.
    if (!QFileInfo::exists(path)) {
        throw ManagedCloudBackupPayloadException(
            QStringLiteral("Managed backup payload was not found"));
    }
    const MeasuredPayload measured = co_await measure(path);
    checkAgainst(measured.sizeBytes, measured.sha256, entry);
}

QCoro::Task<> ManagedCloudBackupPayloadFileStore::sweepPayloadsExcept(QStringList entryIds) const {
    // Holds file names, not ids, because the folder listing is compared with it. With the id "a"
    // kept, "a.bin" stays and "b.bin" goes; an empty list removes every listed file.
    QSet<QString> kept;
    for (const QString& id : entryIds) {
        // A blank id would make the name helper throw and end the sweep, so it is passed over.
        if (!id.trimmed().isEmpty()) {
            kept.insert(safeEntryName(id));
        }
    }
    QStringList orphans;
    // The list is taken before the job starts, so a file with a new name that arrives later is
    // left alone. A payload already on disk needs its id among those passed in.
    for (const QString& name : QDir(_folder).entryList(QDir::Files)) {
        if (!kept.contains(name)) {
            orphans.append(QDir(_folder).filePath(name));
        }
    }
    co_await offThread([orphans] {
        for (const QString& path : orphans) {
            // A file that cannot be removed is not reported; the next sweep lists it again.
            QFile::remove(path);
        }
    });
}

bool ManagedCloudBackupPayloadFileStore::hasPayload(const QString& entryId) const {
    return QFileInfo::exists(payloadPath(entryId));
}

// A file that is already gone is no error, since the result of the removal is not looked at.
void ManagedCloudBackupPayloadFileStore::deletePayload(const QString& entryId) const {
    QFile::remove(payloadPath(entryId));
}

QCoro::Task<MeasuredPayload> ManagedCloudBackupPayloadFileStore::measure(QString path) {
    co_return co_await offThreadInBackground([path] {
        Hasher hasher;
        qint64 size = 0;
        try {
            readFileInChunks(path, [&](QByteArrayView chunk) {
                hasher.add(chunk);
                // Counted from the bytes that were read, so size and digest describe the same
                // pass: chunks of 4 and 3 bytes give 7.
                size += chunk.size();
            });
        } catch (const std::exception&) {
            throw ManagedCloudBackupPayloadException(
                QStringLiteral("Managed backup payload was not found"));
        }
        return MeasuredPayload{.path = path, .sha256 = hasher.hexDigest(), .sizeBytes = size};
    });
}

} // namespace orvel
