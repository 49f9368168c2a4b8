/*
 * Moves a translation brief between the active project and a file, in both directions. Export
 * writes the brief to a file and then passes its path on for delivery. Import reads a file, checks
 * how much it holds, puts it into the store as a version and then waits for the flush. Both are
 * coroutines tied to an owner object and answer with how far they came.
 */
#include "services/assist/brief_transfer.h"

#include "models/assist/translation_brief.h"
#include "platform/folders/app_folders.h"
#include "providers/assist/assist_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "services/assist/brief_files.h"
#include "services/file_delivery/export_cleanup.h"
#include "services/file_delivery/file_delivery.h"
#include "utils/async.h"
#include "utils/clock.h"

#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(briefTransfer, "orvel.brief.transfer")

} // namespace

QCoro::Task<BriefExportOutcome> exportActiveBrief(BriefExportServices services,
                                                  std::shared_ptr<DeliveryView> view,
                                                  QPointer<QObject> owner) {
    const auto brief = services.state.assist().activeBrief();
    const Project* project = services.state.projects().activeProject();
    // `project` is a plain pointer, so it is used up to the first co_await and not after it.
    if (!brief || !project || !owner) {
        co_return BriefExportOutcome::nothing;
    }
    try {
        const QString path = co_await guarded(
            owner, writeBriefFile(*brief, project->name, services.clock.now(), services.folders));
        const FileShareResult result = co_await guarded(
            owner, deliverStagedExport(services.fileDelivery, std::move(view), path));
        // A delivery that reports failure comes back as a result and gives `undelivered`; a step
        // that throws gives `failed` below.
        co_return result.failed() ? BriefExportOutcome::undelivered
                                  : BriefExportOutcome::handedOver;
    } catch (const std::exception& error) {
        qCWarning(briefTransfer) << "The brief could not be exported:" << error.what();
        co_return BriefExportOutcome::failed;
    }
}

QCoro::Task<BriefImportOutcome> importBriefFile(OrvelAppState& state, QString path, QString reason,
                                                QPointer<QObject> owner) {
    const std::optional<TranslationBrief> brief = co_await guarded(owner, readBriefFile(path));
    if (!brief) {
        co_return BriefImportOutcome::invalid;
    }
    if (!brief->hasMinimalContent()) {
        co_return BriefImportOutcome::belowFloor;
    }
    // The store takes the version before the flush, so a flush that answers false undoes nothing
    // here.
    if (!state.assist().finalizeBriefVersion(*brief, {}, reason)) {
        co_return BriefImportOutcome::refused;
    }
    co_return co_await guarded(owner, state.flush()) ? BriefImportOutcome::imported
                                                     : BriefImportOutcome::notYetSaved;
}

} // namespace orvel
