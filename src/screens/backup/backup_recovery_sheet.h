#pragma once

#include "screens/backup/backup_context.h"
#include "views/context/navigator.h"

namespace orvel {

/// Opens the one place where the user protects work by hand: a recovery package and code on
/// the Local tab, the projects' cloud backup on the Cloud tab.
void showBackupRecoverySheet(const BackupContext& app,
                             BackupRecoveryTab initialTab = BackupRecoveryTab::local);

} // namespace orvel
