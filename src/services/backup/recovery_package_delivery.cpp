/*
 * Carries one export of a recovery package from the sweep of stale ones to its delivery, and
 * decides what becomes of the written file. RecoveryExport holds the sources and starts
 * deliverNewPackage, which has the package written, hands it on and turns the result into an
 * outcome. The view is asked again after the long waits, because it may close during them; a
 * closed view ends the work early or makes the outcome viewClosed. The staged file is deleted at
 * the end unless keepsPackage says that it stays.
 */
#include "services/backup/recovery_package_delivery.h"

#include "services/backup/recovery_package_service.h"
#include "services/file_delivery/delivery_view.h"
#include "services/file_delivery/export_cleanup.h"
#include "services/file_delivery/export_names.h"
#include "services/file_delivery/file_delivery.h"
#include "services/security/identity_service.h"
#include "utils/async.h"

#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcRecoveryExport, "orvel.recovery.export")

using Outcome = RecoveryPackageDelivery::Outcome;

/// What became of a package that was handed on while its view was still open.
RecoveryPackageDelivery outcomeOf(const FileShareResult& result, const QString& path) {
    if (result.status == ShareSheetStatus::dismissed) {
        return {.outcome = Outcome::dismissed};
    }
    // An unavailable status without an error counts as sent. The test comes before the one of
    // savedPath, so such a result is sentToApp even if it carries a path.
    if (!result.hadError && result.status == ShareSheetStatus::unavailable) {
        return {.outcome = Outcome::sentToApp};
    }
    // A path outranks success: a result with both is reported as saved, under its name.
    if (result.savedPath) {
        return {.outcome = Outcome::saved,
                .savedName = savedExportDisplayName(path, result.savedPath)};
    }
    if (result.status == ShareSheetStatus::success) {
        return {.outcome = Outcome::sentToApp};
    }
    return {.outcome = Outcome::notDelivered};
}

/// Whether the package stays, once handed on: the receiving application may still be reading it.
bool keepsPackage(const FileShareResult& result, bool viewShown, Outcome outcome) {
    // With the view closed the outcome is viewClosed, which says nothing of the delivery, so the
    // raw result decides.
    if (!viewShown) {
        return result.savedPath || result.status == ShareSheetStatus::success ||
               (!result.failed() && result.status == ShareSheetStatus::unavailable);
    }
    return outcome == Outcome::sentToApp;
}

/// The export's own writer of packages is held here, so that it lives until the export ends.
QCoro::Task<RecoveryPackageDelivery>
deliverNewPackage(std::unique_ptr<RecoveryPackageService> writer, RecoveryExportSources sources,
                  ManagedCloudBackupStateService::States states, FileDelivery& delivery,
                  AppFolders folders, std::shared_ptr<DeliveryView> view) {
    RecoveryPackageService& packages = *writer;
    // These outlive the try block, as the steps after it need them. The path is set before the
    // package is handed on, so that a delivery that throws still leaves a file to find and delete.
    std::optional<QString> path;
    QStringList leftOut;
    QList<UnreadableMedia> unreadable;
    std::optional<FileShareResult> delivered;
    try {
        co_await guarded(&packages, deleteStaleOrvelBackupExports(folders, sources.clock));
        if (!view->isShown()) {
            co_return RecoveryPackageDelivery{.outcome = Outcome::viewClosed};
        }
        std::optional<WrittenRecoveryPackage> written = co_await guarded(
            &packages, exportRecoveryPackageOfAllProjects(packages, sources, states));
        if (!written) {
            co_return RecoveryPackageDelivery{.outcome = Outcome::noIdentity};
        }
        path = std::move(written->path);
        leftOut = std::move(written->leftOut);
        unreadable = std::move(written->unreadable);
        if (!view->isShown()) {
            co_await deleteExportStagingFile(*path);
            co_return RecoveryPackageDelivery{.outcome = Outcome::viewClosed};
        }
        delivered = co_await delivery.shareOrSaveFile(view, *path, {.confirmPlainSave = false});
    } catch (const std::exception& error) {
        qCWarning(lcRecoveryExport) << "The recovery package was not made:" << error.what();
    }
    // No result here means that a step threw. The deletion waits until now because C++ allows no
    // co_await inside a catch block.
    if (!delivered) {
        if (path) {
            co_await deleteExportStagingFile(*path);
        }
        co_return RecoveryPackageDelivery{.outcome = Outcome::failed};
    }
    // Read once, so that the outcome and the decision about the file rest on the same answer.
    const bool shown = view->isShown();
    RecoveryPackageDelivery ended = shown ? outcomeOf(*delivered, *path)
                                          : RecoveryPackageDelivery{.outcome = Outcome::viewClosed};
    ended.leftOut = std::move(leftOut);
    ended.unreadable = std::move(unreadable);
    if (!keepsPackage(*delivered, shown, ended.outcome)) {
        co_await deleteExportStagingFile(*path);
    }
    co_return ended;
}

} // namespace

RecoveryExport::RecoveryExport(RecoveryExportSources sources, FileDelivery& delivery,
                               AppFolders folders)
    : _sources(sources), _delivery(&delivery), _folders(std::move(folders)) {}

bool RecoveryExport::hasIdentity() const {
    return _sources.identity.identity().has_value();
}

QCoro::Task<RecoveryPackageDelivery>
RecoveryExport::deliver(ManagedCloudBackupStateService::States states,
                        std::shared_ptr<DeliveryView> view) const {
    // The coroutine takes its own copies of the sources and folders, so this object may go while
    // the export runs. What the sources refer to, and the FileDelivery, must outlive it.
    return deliverNewPackage(std::make_unique<RecoveryPackageService>(_folders, _sources.clock),
                             _sources, std::move(states), *_delivery, _folders, std::move(view));
}

} // namespace orvel
