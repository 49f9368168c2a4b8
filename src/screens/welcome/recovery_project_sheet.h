#pragma once

#include "services/backup/recovery_package_records.h"
#include "utils/task.h"
#include "views/kit/ui.h"

namespace orvel {

/// Asks which projects of a package to bring back; all are ticked at first. Ends with the ids in
/// the index's order, or none when the sheet was closed.
[[nodiscard]] QCoro::Task<std::optional<QStringList>>
chooseRecoveryProjects(Ui ui, RecoveryPackageIndex index);

} // namespace orvel
