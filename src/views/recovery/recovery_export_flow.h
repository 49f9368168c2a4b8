#pragma once

#include "services/backup/recovery_package_delivery.h"
#include "views/kit/ui.h"

#include <QPointer>

#include <functional>

namespace orvel {

/// The backup sheet's Export, which `RecoveryExport` does, told on the sheet. `sheet` is
/// the backup sheet, which may close meanwhile; `setExporting` shows the work there. Gives the text
/// that the sheet closes with, or none while it stays open, which has then been told that the
/// export ended and any failure was shown.
[[nodiscard]] QCoro::Task<std::optional<QString>>
exportRecoveryPackage(Ui ui, RecoveryExport recoveryExport,
                      ManagedCloudBackupStateService::States states, QPointer<QWidget> sheet,
                      std::function<void(bool exporting)> setExporting);

} // namespace orvel
