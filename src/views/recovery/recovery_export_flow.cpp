#include "views/recovery/recovery_export_flow.h"

#include "services/backup/recovery_package_service.h"
#include "services/file_delivery/export_cleanup.h"
#include "services/file_delivery/export_names.h"
#include "services/file_delivery/file_delivery.h"
#include "services/security/identity_service.h"
#include "utils/async.h"
#include "views/file_delivery/sheet_delivery_view.h"
#include "views/kit/overlays/snack_bar.h"

#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcRecoveryExport, "orvel.recovery.export")

/// What the sheet does once the package was handed on, while it is still open.
struct DeliveryEffect {
    bool keepFile = false;
    std::optional<QString> closeWith;
};

/// The sheet's own view of a delivery, which says nothing when the user closes the question: the
/// sheet simply stays as it was.
class QuietCancelView final : public DeliveryView {
public:
    explicit QuietCancelView(std::shared_ptr<DeliveryView> view) : _view(std::move(view)) {}

    [[nodiscard]] bool isShown() const override { return _view->isShown(); }
    [[nodiscard]] QCoro::Task<std::optional<ExportDestination>> pickDestination() override {
        return _view->pickDestination();
    }
    void showNotice(DeliveryNotice notice) override {
        if (notice != DeliveryNotice::cancelled) {
            _view->showNotice(notice);
        }
    }
    void showMessage(const QString& message) override { _view->showMessage(message); }

private:
    std::shared_ptr<DeliveryView> _view;
};

DeliveryEffect effectOf(const FileShareResult& result, const QString& path,
                        const AppLocalizations& l10n) {
    if (result.status == ShareSheetStatus::dismissed) {
        return {};
    }
    // The receiving application may still be reading it: the stale sweep takes it later.
    if (!result.hadError && result.status == ShareSheetStatus::unavailable) {
        return {.keepFile = true, .closeWith = l10n.backupRecoverySentToApp()};
    }
    if (result.savedPath) {
        return {.closeWith =
                    l10n.backupRecoverySaved(savedExportDisplayName(path, result.savedPath))};
    }
    if (result.status == ShareSheetStatus::success) {
        return {.keepFile = true, .closeWith = l10n.backupRecoverySentToApp()};
    }
    return {};
}

} // namespace

QCoro::Task<std::optional<QString>>
exportRecoveryPackage(RecoveryExportFlowDeps deps, RecoveryPackageService& packages,
                      ManagedCloudBackupStateService::States states, QPointer<QWidget> sheet,
                      std::function<void(bool exporting)> setExporting) {
    const Ui ui = deps.ui;
    const AppLocalizations& l10n = ui.l10n();
    if (!deps.sources.identity.identity()) {
        ui.snackBars.show(l10n.backupRecoveryNoIdentity());
        co_return std::nullopt;
    }
    setExporting(true);
    std::optional<QString> path;
    std::optional<FileShareResult> delivered;
    try {
        co_await guarded(&packages,
                         deleteStaleOrvelBackupExports(deps.folders, deps.sources.clock));
        if (!sheet) {
            co_return std::nullopt;
        }
        path = co_await guarded(&packages,
                                exportRecoveryPackageOfAllProjects(packages, deps.sources, states));
        if (!path) {
            setExporting(false);
            ui.snackBars.show(l10n.backupRecoveryNoIdentity());
            co_return std::nullopt;
        }
        if (!sheet) {
            co_await deleteExportStagingFile(*path);
            co_return std::nullopt;
        }
        delivered = co_await deps.delivery.shareOrSaveFile(
            std::make_shared<QuietCancelView>(deliveryViewFor(ui, sheet)), *path,
            {.confirmPlainSave = false});
    } catch (const std::exception& error) {
        qCWarning(lcRecoveryExport) << "The recovery package was not made:" << error.what();
    }
    if (!delivered) {
        if (path) {
            co_await deleteExportStagingFile(*path);
        }
        if (sheet) {
            setExporting(false);
            ui.snackBars.show(l10n.backupRecoveryFailed());
        }
        co_return std::nullopt;
    }

    const FileShareResult& result = *delivered;
    if (!sheet) {
        if (!result.savedPath && result.status != ShareSheetStatus::success &&
            (result.failed() || result.status != ShareSheetStatus::unavailable)) {
            co_await deleteExportStagingFile(*path);
        }
        co_return std::nullopt;
    }
    const DeliveryEffect effect = effectOf(result, *path, l10n);
    if (!effect.keepFile) {
        co_await deleteExportStagingFile(*path);
    }
    if (effect.closeWith) {
        co_return effect.closeWith;
    }
    if (sheet) {
        setExporting(false);
        if (result.status != ShareSheetStatus::dismissed) {
            ui.snackBars.clear();
            ui.snackBars.show(l10n.backupRecoveryFailed());
        }
    }
    co_return std::nullopt;
}

} // namespace orvel
