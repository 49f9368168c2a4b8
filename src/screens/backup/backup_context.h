#pragma once

#include "services/backup/recovery_package_delivery.h"
#include "views/cloud_backup/cloud_backup_context.h"

namespace orvel {

class FileDelivery;

/// What the backup and recovery sheet uses.
struct BackupContext : CloudBackupContext {
    /// What the Local tab's Export does: a package of every project, handed over.
    RecoveryExport recoveryExport;
    FileDelivery& fileDelivery;
};

} // namespace orvel
