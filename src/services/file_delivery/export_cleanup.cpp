#include "services/file_delivery/export_cleanup.h"

#include "platform/folders/app_folders.h"
#include "services/system/handoff_staging.h"
#include "utils/async.h"
#include "utils/folder_tree.h"
#include "utils/literals.h"

#include <QDateTime>
#include <QDir>
#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcCleanup, "orvel.delivery.cleanup")

bool isStaleBackup(const QFileInfo& entry, Timestamp cutoff) {
    const QString name = entry.fileName().toLower();
    if (!name.startsWith("orvel_backup_"_L1) || !name.endsWith(".orvel-backup"_L1) ||
        entry.isSymLink() || !entry.isFile()) {
        return false;
    }
    const QDateTime modified = entry.lastModified();
    return modified.isValid() && Timestamp::fromDateTime(modified) < cutoff;
}

QCoro::Task<> ignoreFailureOf(QCoro::Task<> sweep) {
    try {
        co_await sweep;
    } catch (const std::exception& error) {
        qCDebug(lcCleanup) << "The sweep ended early:" << error.what();
    }
}

} // namespace

QCoro::Task<> deleteExportStagingFile(QString path) {
    return offThread([path = std::move(path)] {
        deleteFileQuietly(path);
        // A bundle is staged alone in a folder of its own, which goes with it once empty.
        const QFileInfo file(path);
        if (file.dir().dirName().startsWith("export_"_L1)) {
            QDir().rmdir(file.absolutePath());
        }
    });
}

QCoro::Task<> deleteStaleOrvelBackupExports(const AppFolders& folders, const Clock& clock) {
    return offThread([folders, cutoff = handoffRetentionCutoff(clock)] {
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

} // namespace orvel
