/*
 * Connects the screen's signals with the shared workbook export. The public calls forward to that
 * export, which in turn calls back into this class as its host: for the scope to write, for the
 * exporting flag and for the outcome. That flag, set through one callback and read by another, is
 * what keeps exports to one at a time.
 */
#include "services/assist_reports/progress_workbooks.h"

#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "services/bundles/exports/tracking_export_service.h"

#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcProgressWorkbooks, "orvel.progress.workbooks")

} // namespace

// The export holds a reference to the tracking service owned by this object, so the service must
// be declared before the export in the class: it is then built first and destroyed last.
ProgressWorkbooks::ProgressWorkbooks(const OrvelAppState& state, const Clock& clock,
                                     std::unique_ptr<TrackingExportService> workbooks,
                                     FileDelivery& delivery, QObject* parent)
    : QObject(parent),
      _state(state),
      _workbooks(std::move(workbooks)),
      _workbookExport(
          {.state = state, .clock = clock, .workbooks = *_workbooks, .delivery = delivery}, *this,
          *this) {}

ProgressWorkbooks::~ProgressWorkbooks() = default;

QCoro::Task<> ProgressWorkbooks::exportPassages(std::shared_ptr<DeliveryView> view) {
    return _workbookExport.exportPassages(std::move(view));
}

QCoro::Task<> ProgressWorkbooks::exportChapters(std::shared_ptr<DeliveryView> view) {
    return _workbookExport.exportChapters(std::move(view));
}

// Returning no scope refuses an export, either because one is running or because no project is
// active.
std::optional<ProgressScope> ProgressWorkbooks::workbookScope() const {
    const Project* project = _state.projects().activeProject();
    if (_exporting || !project) {
        return std::nullopt;
    }
    return ProgressScope{.name = project->name,
                         .projectIds = {project->id},
                         .passageRows = {.includeUnmatchedScope = true}};
}

void ProgressWorkbooks::setExporting(bool exporting) {
    _exporting = exporting;
    emit exportingChanged(exporting);
}

// An empty outcome, as after a save that the user cancelled, sends no signal; listeners must take
// the end of the export from exportingChanged.
void ProgressWorkbooks::workbookDelivered(std::optional<WorkbookOutcome> outcome) {
    if (outcome) {
        emit finished(*outcome);
    }
}

// An exception is logged here, and listeners get just the failed outcome without its text.
void ProgressWorkbooks::workbookFailed(const std::exception& error) {
    qCWarning(lcProgressWorkbooks) << "The progress workbook failed:" << error.what();
    emit finished(WorkbookOutcome::failed);
}

} // namespace orvel
