/*
 * Runs the exports of a collection and reports how each ended by replacing the view's messages.
 * The archive export does its steps here: it builds the zip, hands it to delivery and turns the
 * share result into a text. The two workbook exports run in a helper that calls back into this
 * object for the scope, the exporting flag and the outcome. Both routes look at the same flag
 * before they begin, so one export holds off the others.
 */
#include "services/share/collection_share_exports.h"

#include "l10n/localization.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/collection_store.h"
#include "providers/projects/project_store.h"
#include "services/bundles/exports/recordings_zip_export_service.h"
#include "services/file_delivery/export_cleanup.h"
#include "services/file_delivery/export_names.h"
#include "services/file_delivery/file_delivery.h"
#include "utils/async.h"
#include "utils/clock.h"

#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcCollectionShare, "orvel.share.collection")

} // namespace

// The workbook export is built from the members of _services, so _services must stay declared
// before it: members are initialised in the order of their declaration.
CollectionShareExports::CollectionShareExports(CollectionShareExportServices services,
                                               CollectionShareExportView& view)
    : _services(services),
      _view(view),
      _workbookExport({.state = _services.state,
                       .clock = _services.clock,
                       .workbooks = _services.workbooks,
                       .delivery = _services.delivery},
                      *this, *this) {}

const AppLocalizations& CollectionShareExports::l10n() const {
    return _services.localization.l10n();
}

// Empty when no collection is viewed and no project is active.
QString CollectionShareExports::exportName() const {
    if (const Collection* collection = _services.state.collections().viewedCollection()) {
        return collection->name;
    }
    const Project* project = _services.state.projects().activeProject();
    return project ? project->name : QString();
}

void CollectionShareExports::setExporting(bool exporting) {
    _exporting = exporting;
    emit changed();
}

QCoro::Task<> CollectionShareExports::exportArchive(QList<TranslationRecording> takes,
                                                    bool byProject) {
    const Project* project = _services.state.projects().activeProject();
    // No co_await stands between this test and setting the flag, so a second call on the same
    // thread already finds the flag set.
    if (_exporting || !project || takes.isEmpty()) {
        co_return;
    }
    // A copy, because the function suspends below and the store's projects may change before it
    // resumes.
    const Project active = *project;
    setExporting(true);
    const AppLocalizations& words = l10n();
    try {
        const auto archive = co_await guarded(
            this,
            _services.archives.exportRecordingsZip(
                active.id, active, [&words](int number) { return words.recordingNumber(number); },
                takes, _services.localization.language(),
                {.archiveName = exportName(),
                 .groupByProject = byProject,
                 .projectNameResolver =
                     [&projects = _services.state.projects()](const QString& id) {
                         return projects.resolveProjectName(id);
                     },
                 .useFullNames = false}));
        const FileShareResult result = co_await guarded(
            this, deliverStagedExport(_services.delivery, _view.deliveryView(), archive.zipPath,
                                      {.confirmPlainSave = false}));
        // Cleared before the message is replaced, here and after a failure, so that a view which
        // reacts to the message no longer finds an export running.
        setExporting(false);
        // The order matters: a saved path wins over the status, then success, then failure. What
        // is left, neither saved, shared nor failed, gives an empty text, which only clears the
        // old messages. With no saved path, a successful share of 12 recordings gives the text for
        // 12 files created.
        _view.replaceMessages(result.savedPath ? words.zipFilesSaved(savedExportDisplayName(
                                                     archive.zipPath, result.savedPath))
                              : result.status == ShareSheetStatus::success
                                  ? words.zipFilesCreated(archive.recordingCount)
                              : result.failed() ? words.exportFailed()
                                                : QString());
    } catch (const std::exception& error) {
        // Without this a failed export would leave the flag set, and each later one would return
        // at once.
        setExporting(false);
        showFailure(error);
    }
}

QCoro::Task<> CollectionShareExports::exportPerRecording() {
    return _workbookExport.exportPassages(_view.deliveryView());
}

QCoro::Task<> CollectionShareExports::exportChapterProgress() {
    return _workbookExport.exportChapters(_view.deliveryView());
}

// None keeps a workbook from being made. An active project is required even though the ids come
// from the collection. The statuses are fixed here and do not follow the takes chosen for an
// archive.
std::optional<ProgressScope> CollectionShareExports::workbookScope() const {
    if (_exporting || !_services.state.projects().activeProject()) {
        return std::nullopt;
    }
    return ProgressScope{.name = exportName(),
                         .projectIds = _services.state.collections().collectionScopeProjectIds(),
                         .passageRows = {.statuses = QSet<RecordingStatus>{
                                             RecordingStatus::draft, RecordingStatus::refined,
                                             RecordingStatus::affirmed}}};
}

// No outcome clears the messages without showing a new one.
void CollectionShareExports::workbookDelivered(std::optional<WorkbookOutcome> outcome) {
    _view.replaceMessages(!outcome ? QString()
                          : *outcome == WorkbookOutcome::delivered
                              ? l10n().collectionShareDataExported()
                              : l10n().exportFailed());
}

void CollectionShareExports::workbookFailed(const std::exception& error) {
    showFailure(error);
}

// The cause goes to the log only; the user sees a general text.
void CollectionShareExports::showFailure(const std::exception& error) {
    qCWarning(lcCollectionShare) << "An export failed:" << error.what();
    _view.replaceMessages(l10n().exportFailed());
}

} // namespace orvel
