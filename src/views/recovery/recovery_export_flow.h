#pragma once

#include "platform/folders/app_folders.h"
#include "services/backup/recovery_package_export.h"
#include "views/kit/ui.h"

#include <QPointer>

#include <functional>

namespace orvel {

class FileDelivery;

struct RecoveryExportFlowDeps {
    Ui ui;
    RecoveryExportSources sources;
    FileDelivery& delivery;
    AppFolders folders;
};

/// The backup sheet's Export, which `deliverRecoveryPackage` does, told on the sheet. `sheet` is
/// the backup sheet, which may close meanwhile; `setExporting` shows the work there. Gives the text
/// that the sheet closes with, or none while it stays open, which has then been told that the
/// export ended and any failure was shown.
[[nodiscard]] QCoro::Task<std::optional<QString>>
exportRecoveryPackage(RecoveryExportFlowDeps deps, RecoveryPackageService& packages,
                      ManagedCloudBackupStateService::States states, QPointer<QWidget> sheet,
                      std::function<void(bool exporting)> setExporting);

} // namespace orvel
