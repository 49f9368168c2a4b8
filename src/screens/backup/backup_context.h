#pragma once

#include "platform/folders/app_folders.h"
#include "services/backup/recovery_package_export.h"
#include "views/cloud_backup/cloud_backup_context.h"

namespace orvel {

class FileDelivery;

/// What the backup and recovery sheet uses.
struct BackupContext : CloudBackupContext {
    /// What a recovery package is written from.
    RecoveryExportSources recoveryExport;
    FileDelivery& fileDelivery;
    AppFolders folders;
};

} // namespace orvel
