/*
 * Opens an export within its size bounds, and gives import services their shared first steps: the
 * project to import into, then a run with its staging folder.
 */
#include "services/tool_imports/tool_import_service.h"

#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "utils/async.h"
#include "utils/zip/zip_error.h"

namespace orvel {

std::shared_ptr<ZipReader> openBoundedToolExport(const QString& path, ArchiveBounds bounds) {
    try {
        // The entry limit goes to the reader itself, the other bounds are checked on the opened
        // archive; each failure gets its own message.
        auto archive = std::make_shared<ZipReader>(path, bounds.maxEntries);
        validateToolExportBounds(*archive, bounds);
        return archive;
    } catch (const TooManyEntriesError&) {
        throw ArchiveBoundsError("Export has too many entries.");
    } catch (const ArchiveBoundsError&) {
        throw ArchiveBoundsError("Export is too large.");
    }
}

ToolImportService::ToolImportService(OrvelAppState& state, PreferenceStore& preferences,
                                     const AppFolders& folders, Ffmpeg ffmpeg)
    : _state(state), _preferences(preferences), _folders(folders), _ffmpeg(std::move(ffmpeg)) {}

QCoro::Task<QString> ToolImportService::projectToImportInto() {
    // The active project is asked for only after the load.
    co_await guarded(&_state, _state.awaitAllRecordsRead());
    co_return _state.projects().activeProjectId();
}

QCoro::Task<std::unique_ptr<ToolImportRun>>
ToolImportService::beginRun(QString stagingPrefix, ToolImportProgress onProgress,
                            std::shared_ptr<ToolImportJournal> journal) const {
    // The run gets a bare pointer, so the caller must keep the journal alive as long as the run.
    return ToolImportRun::begin(_folders, std::move(stagingPrefix), std::move(onProgress),
                                journal.get());
}

} // namespace orvel
