#pragma once

#include "platform/folders/app_folders.h"
#include "services/backup/recovery_package_export.h"
#include "views/cloud_backup/cloud_backup_context.h"

#include <functional>
#include <memory>

namespace orvel {

class FileDelivery;
class RecoveryPackageService;

/// What the backup and recovery sheet uses.
struct BackupContext : CloudBackupContext {
    /// What a recovery package is written from.
    RecoveryExportSources recoveryExport;
    FileDelivery& fileDelivery;
    AppFolders folders;
    /// Each export has its own writer of packages, which lives until the export ends.
    std::function<std::unique_ptr<RecoveryPackageService>()> makeRecoveryPackages;
};

} // namespace orvel
