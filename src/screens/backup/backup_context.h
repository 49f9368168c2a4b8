#pragma once

#include "services/backup/recovery_package_delivery.h"
#include "views/cloud_backup/cloud_backup_context.h"

namespace orvel {

class FileDelivery;

/// What the backup and recovery sheet uses.
struct BackupContext : CloudBackupContext {
    /// The Export of a package of every project.
    RecoveryExport recoveryExport;
    FileDelivery& fileDelivery;
};

} // namespace orvel
