#include "services/share/collection_share_exports.h"

#include "l10n/localization.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/collection_store.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "services/bundles/exports/recordings_zip_export_service.h"
#include "services/bundles/exports/tracking_export_service.h"
#include "services/bundles/exports/tracking_rows.h"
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

CollectionShareExports::CollectionShareExports(CollectionShareExportServices services,
                                               CollectionShareExportView& view)
    : _services(services), _view(view) {}

const AppLocalizations& CollectionShareExports::l10n() const {
    return _services.localization.l10n();
}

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
    if (_exporting || !project || takes.isEmpty()) {
        co_return;
    }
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
        setExporting(false);
        _view.replaceMessages(result.savedPath ? words.zipFilesSaved(savedExportDisplayName(
                                                     archive.zipPath, result.savedPath))
                              : result.status == ShareSheetStatus::success
                                  ? words.zipFilesCreated(archive.recordingCount)
                              : result.failed() ? words.exportFailed()
                                                : QString());
    } catch (const std::exception& error) {
        setExporting(false);
        showFailure(error);
    }
}

QCoro::Task<> CollectionShareExports::exportPerRecording() {
    OrvelAppState& state = _services.state;
    const auto idle = [this, &state] { return !_exporting && state.projects().activeProject(); };
    try {
        // The workbook counts the comments, which are read once the first screen is painted.
        co_await guarded(this, state.allRecordsRead());
    } catch (const std::exception& error) {
        if (idle()) {
            showFailure(error);
        }
        co_return;
    }
    if (!idle()) {
        co_return;
    }
    const QSet<QString> scope = state.collections().collectionScopeProjectIds();
    const QList<TrackingRow> rows = buildTrackingRows(
        state, state.takes().pericopesWithRecordings(), scope,
        {.statuses = QSet<RecordingStatus>{RecordingStatus::draft, RecordingStatus::refined,
                                           RecordingStatus::affirmed}});
    if (rows.isEmpty()) {
        co_return;
    }
    co_await exportWorkbook([this, rows] {
        return _services.workbooks.exportTrackingXlsx(exportName(), _services.clock.now(), rows);
    });
}

QCoro::Task<> CollectionShareExports::exportChapterProgress() {
    OrvelAppState& state = _services.state;
    if (_exporting || !state.projects().activeProject()) {
        co_return;
    }
    const QSet<QString> scope = state.collections().collectionScopeProjectIds();
    const QList<ChapterProgressRow> rows = buildChapterProgressRows(state, exportName(), scope);
    if (rows.isEmpty()) {
        co_return;
    }
    co_await exportWorkbook([this, rows] {
        return _services.workbooks.exportChapterProgressXlsx(exportName(), _services.clock.now(),
                                                             rows);
    });
}

QCoro::Task<> CollectionShareExports::exportWorkbook(std::function<QCoro::Task<QString>()> write) {
    setExporting(true);
    try {
        const QString path = co_await guarded(this, write());
        co_await deliverWorkbook(path);
    } catch (const std::exception& error) {
        setExporting(false);
        showFailure(error);
    }
}

void CollectionShareExports::showFailure(const std::exception& error) {
    qCWarning(lcCollectionShare) << "An export failed:" << error.what();
    _view.replaceMessages(l10n().exportFailed());
}

QCoro::Task<> CollectionShareExports::deliverWorkbook(QString path) {
    const FileShareResult result =
        co_await guarded(this, deliverStagedExport(_services.delivery, _view.deliveryView(), path,
                                                   {.confirmPlainSave = false}));
    setExporting(false);
    _view.replaceMessages(result.savedPath || result.status == ShareSheetStatus::success
                              ? l10n().collectionShareDataExported()
                          : result.failed() ? l10n().exportFailed()
                                            : QString());
}

} // namespace orvel
