#include "services/assist_reports/progress_workbooks.h"

#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "services/bundles/exports/tracking_export_service.h"
#include "services/bundles/exports/tracking_rows.h"
#include "services/file_delivery/export_cleanup.h"
#include "services/file_delivery/file_delivery.h"
#include "utils/async.h"
#include "utils/clock.h"

#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcProgressWorkbooks, "orvel.progress.workbooks")

} // namespace

ProgressWorkbooks::ProgressWorkbooks(const OrvelAppState& state, const Clock& clock,
                                     std::unique_ptr<TrackingExportService> workbooks,
                                     FileDelivery& delivery, QObject* parent)
    : QObject(parent),
      _state(state),
      _clock(clock),
      _workbooks(std::move(workbooks)),
      _delivery(delivery) {}

ProgressWorkbooks::~ProgressWorkbooks() = default;

QCoro::Task<> ProgressWorkbooks::exportPassages(std::shared_ptr<DeliveryView> view) {
    const auto idle = [this] { return !_exporting && _state.projects().activeProject(); };
    try {
        // The workbook counts the comments, which are read once the first screen is painted.
        co_await guarded(this, _state.allRecordsRead());
    } catch (const std::exception& error) {
        if (idle()) {
            reportFailure(error);
        }
        co_return;
    }
    const Project* project = _state.projects().activeProject();
    if (!idle()) {
        co_return;
    }
    QList<TrackingRow> rows = buildTrackingRows(_state, _state.takes().pericopesWithRecordings(),
                                                {project->id}, {.includeUnmatchedScope = true});
    if (rows.isEmpty()) {
        co_return;
    }
    co_await share(_workbooks->exportTrackingXlsx(project->name, _clock.now(), std::move(rows)),
                   std::move(view));
}

QCoro::Task<> ProgressWorkbooks::exportChapters(std::shared_ptr<DeliveryView> view) {
    const Project* project = _state.projects().activeProject();
    if (_exporting || !project) {
        co_return;
    }
    QList<ChapterProgressRow> rows = buildChapterProgressRows(_state, project->name, {project->id});
    if (rows.isEmpty()) {
        co_return;
    }
    co_await share(
        _workbooks->exportChapterProgressXlsx(project->name, _clock.now(), std::move(rows)),
        std::move(view));
}

QCoro::Task<> ProgressWorkbooks::share(QCoro::Task<QString> workbook,
                                       std::shared_ptr<DeliveryView> view) {
    setExporting(true);
    try {
        const QString path = co_await guarded(this, std::move(workbook));
        co_await deliver(path, std::move(view));
    } catch (const std::exception& error) {
        setExporting(false);
        reportFailure(error);
    }
}

void ProgressWorkbooks::reportFailure(const std::exception& error) {
    qCWarning(lcProgressWorkbooks) << "The progress workbook failed:" << error.what();
    emit finished(WorkbookOutcome::failed);
}

QCoro::Task<> ProgressWorkbooks::deliver(QString path, std::shared_ptr<DeliveryView> view) {
    const FileShareResult result = co_await guarded(
        this, deliverStagedExport(_delivery, std::move(view), path, {.confirmPlainSave = false}));
    setExporting(false);
    if (result.savedPath || result.status == ShareSheetStatus::success) {
        emit finished(WorkbookOutcome::delivered);
    } else if (result.failed()) {
        emit finished(WorkbookOutcome::failed);
    }
}

void ProgressWorkbooks::setExporting(bool exporting) {
    _exporting = exporting;
    emit exportingChanged(exporting);
}

} // namespace orvel
