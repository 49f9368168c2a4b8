/*
 * Makes a progress workbook in steps: read the scope, build the rows on a worker, write the file
 * and hand it over. Both exports meet in `deliverRows`, which goes on to `deliver`. The host may
 * change during a wait, so its scope is asked for again before the exporting flag is set.
 */
#include "services/bundles/exports/progress_workbook_export.h"

#include "providers/orvel_app_state.h"
#include "providers/takes/take_store.h"
#include "services/bundles/exports/tracking_export_service.h"
#include "services/file_delivery/export_cleanup.h"
#include "services/file_delivery/file_delivery.h"
#include "utils/async.h"
#include "utils/clock.h"

namespace orvel {
namespace {

/// None when the user cancelled the save.
std::optional<WorkbookOutcome> outcomeOf(const FileShareResult& result) {
    // A saved path counts as delivered whatever the status says, so it is tested before failure.
    // What is neither delivered nor failed is a cancelled save.
    if (result.savedPath || result.status == ShareSheetStatus::success) {
        return WorkbookOutcome::delivered;
    }
    if (result.failed()) {
        return WorkbookOutcome::failed;
    }
    return std::nullopt;
}

} // namespace

ProgressWorkbookExport::ProgressWorkbookExport(ProgressWorkbookServices services,
                                               ProgressWorkbookHost& host, const QObject& owner)
    : _services(services), _host(host), _owner(owner) {}

QCoro::Task<> ProgressWorkbookExport::exportPassages(std::shared_ptr<DeliveryView> view) {
    const OrvelAppState& state = _services.state;
    // The workbook is of what was shown when it was asked for, however long the wait below.
    const std::optional<ProgressScope> scope = _host.workbookScope();
    if (!scope) {
        co_return;
    }
    // Taken before the wait, like the scope, so both describe the same moment.
    const QList<Pericope> passages = state.takes().pericopesWithRecordings();
    try {
        // The workbook counts the comments, which are read once the first screen is painted.
        co_await guarded(&_owner, state.allRecordsRead());
    } catch (const std::exception& error) {
        // Told only where the workbook could have started: not over another export.
        if (_host.workbookScope()) {
            _host.workbookFailed(error);
        }
        co_return;
    }
    // This asks only whether a workbook may still start. The newer scope is dropped and the first
    // one used.
    if (!_host.workbookScope()) {
        co_return;
    }
    co_await deliverRows(trackingSource(state, passages, scope->projectIds, scope->passageRows),
                         &buildTrackingRows, &TrackingExportService::exportTrackingXlsx,
                         scope->name, std::move(view));
}

QCoro::Task<> ProgressWorkbookExport::exportChapters(std::shared_ptr<DeliveryView> view) {
    const std::optional<ProgressScope> scope = _host.workbookScope();
    if (!scope) {
        co_return;
    }
    // Nothing is awaited between reading the scope and building the source, so no second question
    // is needed here.
    co_await deliverRows(
        chapterSource(_services.state, scope->name, scope->projectIds), &buildChapterProgressRows,
        &TrackingExportService::exportChapterProgressXlsx, scope->name, std::move(view));
}

// `Row` is deduced from both the builder and the writer, so pairing the rows of one workbook with
// the writer of the other does not compile.
template <typename Source, typename Row>
QCoro::Task<> ProgressWorkbookExport::deliverRows(Source source, QList<Row> (*build)(const Source&),
                                                  WorkbookWriter<Row> write, QString name,
                                                  std::shared_ptr<DeliveryView> view) {
    // A large project's rows take long to make: a worker makes them from copies of the state.
    QList<Row> rows = co_await guarded(
        &_owner,
        offThreadInBackground([source = std::move(source), build] { return build(source); }));
    // The flag is not set while the rows are made, so another export may have begun meanwhile. An
    // empty result ends here without a word to the host.
    if (rows.isEmpty() || !_host.workbookScope()) {
        co_return;
    }
    co_await deliver(
        [this, write, name = std::move(name), rows = std::move(rows)] {
            return (_services.workbooks.*write)(name, _services.clock.now(), rows);
        },
        std::move(view));
}

// `write` is held by value in this coroutine's frame, which keeps the captured name and rows alive
// while the file is written.
QCoro::Task<> ProgressWorkbookExport::deliver(std::function<QCoro::Task<QString>()> write,
                                              std::shared_ptr<DeliveryView> view) {
    _host.setExporting(true);
    try {
        const QString path = co_await guarded(&_owner, write());
        const FileShareResult result =
            co_await guarded(&_owner, deliverStagedExport(_services.delivery, std::move(view), path,
                                                          {.confirmPlainSave = false}));
        // Cleared before the host is told, here and in the failure branch, so that the host can
        // already offer the next export when it reacts.
        _host.setExporting(false);
        _host.workbookDelivered(outcomeOf(result));
    } catch (const std::exception& error) {
        _host.setExporting(false);
        _host.workbookFailed(error);
    }
}

} // namespace orvel
