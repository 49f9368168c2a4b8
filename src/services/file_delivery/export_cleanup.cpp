/*
 * Stages export files in folders of their own under the temporary folder and removes what is left
 * there. Each staging folder carries a shared prefix and a new UUID; delivery deletes the file and
 * then its folder, and the start sweeps catch what a cut-short run never got to delete. Backups
 * are judged by file name and age, work folders by prefix and by whether they changed since the
 * run began. Staging blocks its caller, while deletions and sweeps run on another thread.
 */
#include "services/file_delivery/export_cleanup.h"

#include "platform/folders/app_folders.h"
#include "services/system/handoff_staging.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/files.h"
#include "utils/folder_tree.h"
#include "utils/literals.h"
#include "utils/uuid.h"

#include <QDateTime>
#include <QDir>
#include <QLoggingCategory>

#include <algorithm>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcCleanup, "orvel.delivery.cleanup")

constexpr auto stagingPrefix = "export_"_L1;

// The lowered name makes both tests ignore case. A time that cannot be read keeps the file, since
// its age is unknown. With a cutoff of 08:00, a file of 07:59 is stale and one of exactly 08:00 is
// not.
bool isStaleBackup(const QFileInfo& entry, Timestamp cutoff) {
    const QString name = entry.fileName().toLower();
    if (!name.startsWith("orvel_backup_"_L1) || !name.endsWith(".orvel-backup"_L1) ||
        entry.isSymLink() || !entry.isFile()) {
        return false;
    }
    const QDateTime modified = entry.lastModified();
    return modified.isValid() && Timestamp::fromDateTime(modified) < cutoff;
}

/// Whether the export staging folder, or a file in it, changed since `cutoff`. A staged file is
/// written and copied out while its export runs.
bool isTouchedSince(const QString& folder, Timestamp cutoff) {
    const auto isLater = [cutoff](const QFileInfo& entry) { return isChangedSince(entry, cutoff); };
    // Both are looked at because writing on into an existing file changes the file's time but not
    // the folder's.
    return isLater(QFileInfo(folder)) || std::ranges::any_of(listFolder(folder), isLater);
}

QCoro::Task<> ignoreFailureOf(QCoro::Task<> sweep) {
    try {
        co_await sweep;
    } catch (const std::exception& error) {
        qCDebug(lcCleanup) << "The sweep ended early:" << error.what();
    }
}

} // namespace

bool isChangedSince(const QFileInfo& entry, Timestamp cutoff) {
    // A time beyond the present, by the clock that stamps files, is no change of this run: an
    // earlier run made it before the clock was set back.
    const QDateTime present = QDateTime::currentDateTimeUtc().addSecs(60);
    const QDateTime modified = entry.lastModified();
    // With a cutoff of 10:00 and the clock at 10:05, a time of 10:03 is a change, 09:50 is not,
    // and 11:00 is not either, as it lies past 10:06.
    return !modified.isValid() ||
           (Timestamp::fromDateTime(modified) >= cutoff && modified <= present);
}

QString newExportStagingPath(const AppFolders& folders, const QString& fileName) {
    const QDir folder(QDir(folders.orvelTempDirectory()).filePath(stagingPrefix + newUuid()));
    ensureFolder(folder.path());
    return folder.filePath(fileName);
}

QString stageExportFile(const AppFolders& folders, const QString& fileName,
                        const std::function<void(const QString& path)>& write) {
    const QString path = newExportStagingPath(folders, fileName);
    try {
        write(path);
    } catch (...) {
        deleteTreeQuietly(QFileInfo(path).absolutePath());
        throw;
    }
    return path;
}

QString stageExportFile(const AppFolders& folders, const QString& fileName,
                        const QByteArray& bytes) {
    // The bytes can be held by reference because the writer runs before this call returns.
    return stageExportFile(folders, fileName,
                           [&bytes](const QString& path) { writeFileDurably(path, bytes); });
}

QCoro::Task<> deleteExportStagingFile(QString path) {
    return offThreadInBackground([path = std::move(path)] {
        deleteFileQuietly(path);
        // A bundle is staged alone in a folder of its own, which goes with it once empty.
        const QFileInfo file(path);
        // A file that lies elsewhere, such as directly in the temporary folder, must not take its
        // parent with it.
        if (file.dir().dirName().startsWith(stagingPrefix)) {
            QDir().rmdir(file.absolutePath());
        }
    });
}

QCoro::Task<FileShareResult> deliverStagedExport(FileDelivery& delivery,
                                                 std::shared_ptr<DeliveryView> view, QString path,
                                                 DeliveryOptions options) {
    // The path is copied, not moved, because the cleanup needs it after the delivery has ended.
    return withCleanup(delivery.shareOrSaveFile(std::move(view), path, std::move(options)),
                       [path] { return deleteExportStagingFile(path); });
}

QCoro::Task<> deleteStaleOrvelBackupExports(const AppFolders& folders, const Clock& clock) {
    // The work holds its own copy of the folders and a cutoff fixed now, since it runs later on
    // another thread.
    return offThreadInBackground([folders, cutoff = handoffRetentionCutoff(clock)] {
        for (const auto& entry : listFolder(folders.orvelTempDirectory())) {
            if (isStaleBackup(entry, cutoff)) {
                deleteFileQuietly(entry.absoluteFilePath());
            }
        }
    });
}

QCoro::Task<> sweepStaleBackupExportsAtStartup(const AppFolders& folders, const Clock& clock) {
    return ignoreFailureOf(deleteStaleOrvelBackupExports(folders, clock));
}

QCoro::Task<> sweepAbandonedExportStagingAtStartup(const AppFolders& folders, Timestamp runStart) {
    return sweepAbandonedWorkFoldersAtStartup(folders, runStart, stagingPrefix);
}

QCoro::Task<> sweepAbandonedWorkFoldersAtStartup(const AppFolders& folders, Timestamp runStart,
                                                 QLatin1StringView prefix) {
    // The prefix becomes an owned string, as the viewed characters need not outlive this call.
    return ignoreFailureOf(
        offThreadInBackground([folders, cutoff = runStart, prefix = QString(prefix)] {
            for (const FolderEntry& entry : listFolderEntries(folders.orvelTempDirectory())) {
                // The name is tested first, so only folders with the prefix have their contents
                // listed.
                if (entry.kind == FolderEntry::Kind::folder && entry.name.startsWith(prefix) &&
                    !isTouchedSince(entry.path, cutoff)) {
                    deleteTreeQuietly(entry.path);
                }
            }
        }));
}

} // namespace orvel
