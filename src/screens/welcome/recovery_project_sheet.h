#pragma once

#include "services/backup/recovery_package_records.h"
#include "utils/task.h"
#include "views/kit/ui.h"

namespace orvel {

class Sheet;

/// Asks which projects of a package to bring back; all are ticked at first. Its result is the ids
/// in the index's order, or none when the sheet was closed.
Sheet& showRecoveryProjectSheet(const Ui& ui, RecoveryPackageIndex index);

} // namespace orvel
