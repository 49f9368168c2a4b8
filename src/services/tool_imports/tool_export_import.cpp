#include "services/tool_imports/tool_export_import.h"

#include "providers/orvel_app_state.h"
#include "providers/store/store_core.h"
#include "services/tool_imports/apm_import_service.h"
#include "services/tool_imports/avtt_import_service.h"
#include "services/tool_imports/btt_import_service.h"
#include "services/tool_imports/tool_import_journal.h"
#include "services/tool_imports/tool_import_service.h"
#include "utils/async.h"

#include <exception>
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

/// The import, and then the note that its records landed, held with them so that both reach the
/// disk in one transaction.
template <typename Service, typename Method, typename Options>
QCoro::Task<ToolExportImportOutcome>
importThenMarkApplied(OrvelAppState& state, std::shared_ptr<Service> service, Method method,
                      QString path, Options options) {
    const auto result = co_await state.awaitGivingTurns(((*service).*method)(path, options));
    options.journal->markApplied();
    co_return outcomeOf(result);
}

/// The service is shared with the running import, so that it outlives a dropped caller.
template <typename Service, typename Method, typename Options>
QCoro::Task<ToolExportImportOutcome> runImport(ToolImportServices services, Method method,
                                               QString path, Options options) {
    auto service = std::make_shared<Service>(services.state, services.preferences, services.folders,
                                             Ffmpeg::locate());
    OrvelAppState& state = services.state;
    try {
        // What the user saves meanwhile reaches the disk at once, and is not taken back with an
        // import that a kill cuts short.
        co_return co_await state.runWithOwnWrites([&state, service, method, path, options] {
            return importThenMarkApplied(state, service, method, path, options);
        });
    } catch (const SaveException&) {
        options.journal->markRefused();
        throw;
    }
}

QCoro::Task<ToolExportImportOutcome> runImportOfKind(ToolImportServices services,
                                                     ToolExportKind kind, QString path,
                                                     ToolImportOptions options) {
    switch (kind) {
    case ToolExportKind::avtt:
        co_return co_await runImport<AvttImportService>(
            services, &AvttImportService::importZip, path,
            AvttImportOptions{.knownChecksums = options.knownChecksums,
                              .onProgress = options.onProgress,
                              .journal = options.journal});
    case ToolExportKind::btt:
        co_return co_await runImport<BttImportService>(services, &BttImportService::importZip, path,
                                                       options);
    case ToolExportKind::apm:
        co_return co_await runImport<ApmImportService>(services, &ApmImportService::importPtf, path,
                                                       options);
    }
    Q_UNREACHABLE();
}

} // namespace

QCoro::Task<ToolExportImportOutcome> importToolExport(ToolImportServices services,
                                                      ToolExportKind kind, QString path,
                                                      ToolImportOptions options) {
    // A caller that makes a project for the import begins the journal, and settles it once it
    // has taken back a project that stayed empty.
    const bool ownJournal = !options.journal;
    if (ownJournal) {
        options.journal = std::make_shared<ToolImportJournal>(services.state, services.preferences);
        co_await guarded(&services.state, options.journal->begin());
    }
    const std::shared_ptr<ToolImportJournal> journal = options.journal;
    std::exception_ptr failure;
    std::optional<ToolExportImportOutcome> outcome;
    try {
        outcome = co_await runImportOfKind(services, kind, std::move(path), std::move(options));
    } catch (const Cancelled&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (ownJournal) {
        co_await guarded(&services.state, journal->settle());
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return *outcome;
}

} // namespace orvel
