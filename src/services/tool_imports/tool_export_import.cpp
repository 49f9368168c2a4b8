#include "services/tool_imports/tool_export_import.h"

#include "providers/orvel_app_state.h"
#include "services/tool_imports/apm_import_service.h"
#include "services/tool_imports/avtt_import_service.h"
#include "services/tool_imports/btt_import_service.h"
#include "services/tool_imports/tool_import_service.h"

#include <memory>

namespace orvel {
namespace {

ToolExportImportOutcome outcomeOf(const ToolImportResult& result) {
    return {.takesImported = result.takesImported,
            .takesSkipped = result.takesSkipped,
            .passagesTouched = result.passagesTouched,
            .errors = result.errors};
}

ToolExportImportOutcome outcomeOf(ToolExportImportOutcome outcome) {
    return outcome;
}

/// The service is shared with the running import, so that it outlives a dropped caller.
template <typename Service, typename Method, typename Options>
QCoro::Task<ToolExportImportOutcome> runImport(ToolImportServices services, Method method,
                                               QString path, Options options) {
    auto service = std::make_shared<Service>(services.state, services.preferences, services.folders,
                                             Ffmpeg::locate());
    const auto result = co_await services.state.runWithBatchedRecordingUpdates(
        [service, method, path, options] { return ((*service).*method)(path, options); });
    co_return outcomeOf(result);
}

} // namespace

QCoro::Task<ToolExportImportOutcome> importToolExport(ToolImportServices services,
                                                      ToolExportKind kind, QString path,
                                                      ToolImportOptions options) {
    switch (kind) {
    case ToolExportKind::avtt:
        co_return co_await runImport<AvttImportService>(
            services, &AvttImportService::importZip, path,
            AvttImportOptions{.knownChecksums = options.knownChecksums,
                              .onProgress = options.onProgress});
    case ToolExportKind::btt:
        co_return co_await runImport<BttImportService>(services, &BttImportService::importZip, path,
                                                       options);
    case ToolExportKind::apm:
        co_return co_await runImport<ApmImportService>(services, &ApmImportService::importPtf, path,
                                                       options);
    }
    Q_UNREACHABLE();
}

} // namespace orvel
