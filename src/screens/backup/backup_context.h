#pragma once

#include "views/cloud_backup/cloud_backup_context.h"

namespace orvel {

/// What the backup and recovery sheet uses.
struct BackupContext : CloudBackupContext {};

} // namespace orvel
