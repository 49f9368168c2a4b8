#pragma once

#include "platform/audio/ffmpeg.h"
#include "platform/memory/freed_memory.h"
#include "services/tool_imports/tool_import_pipeline.h"
#include "utils/task.h"
#include "utils/zip/zip_reader.h"

#include <QHash>
#include <QString>

#include <memory>
#include <type_traits>

// What the imports of the three recording tools are made with, and the steps they all begin with.

namespace orvel {

class AppFolders;
class OrvelAppState;
class PreferenceStore;
class ToolImportJournal;

/// The answer of a scan run before an import: what each take's source audio is, and so whether
/// the export came in before.
struct ToolImportScan {
    /// The source audio's SHA-256 by take key.
    QHash<QString, QString> checksums;
    /// Sorted.
    QStringList sourceIds;
};

/// For the imports of tools that keep several versions of a recording.
struct ToolImportOptions {
    /// Every version rather than only the chosen one.
    bool importAllTakes = false;
    /// From a scan: spares hashing the staged audio again.
    QHash<QString, QString> knownChecksums;
    ToolImportProgress onProgress;
    /// Notes what the import makes, so that it is whole or nothing across a crash too.
    std::shared_ptr<ToolImportJournal> journal;
};

inline const QString noActiveProjectImportError =
    QStringLiteral("No active project to import into.");
inline const QString unrecognizedExportImportError =
    QStringLiteral("Unrecognized recordings export.");

/// An export opened for an import: its archive, shared with the workers that extract from it, and
/// what its reader made of it.
template <typename Contents>
struct OpenedToolExport {
    std::shared_ptr<ZipReader> archive;
    Contents contents;
};

/// Reads the archive's directory and checks it against `bounds`. Throws `ArchiveBoundsError` that
/// says which bound the export passes.
[[nodiscard]] std::shared_ptr<ZipReader> openBoundedToolExport(const QString& path,
                                                               ArchiveBounds bounds);

/// Reads the archive's directory, checks it against `bounds` and hands it to `read`. Blocks.
template <typename Read>
[[nodiscard]] auto openToolExport(const QString& path, ArchiveBounds bounds, Read read)
    -> OpenedToolExport<std::invoke_result_t<Read&, ZipReader&>> {
    std::shared_ptr<ZipReader> archive = openBoundedToolExport(path, bounds);
    auto contents = read(*archive);
    // What the reader built on its way, such as the trees of an export's tables, is freed now; on a
    // worker the allocator would keep it for that worker throughout the import.
    returnFreedMemoryToSystem();
    return {std::move(archive), std::move(contents)};
}

/// The base of each import service. A service is made for one import.
class ToolImportService {
public:
    ToolImportService(OrvelAppState& state, PreferenceStore& preferences, const AppFolders& folders,
                      Ffmpeg ffmpeg);

protected:
    /// Waits for the store's first load, and throws `StoreUnreadableException` when it could not
    /// read every record. Empty when no project is active.
    [[nodiscard]] QCoro::Task<QString> projectToImportInto();
    /// Throws `FileError` when the staging folder cannot be made.
    [[nodiscard]] QCoro::Task<std::unique_ptr<ToolImportRun>>
    beginRun(QString stagingPrefix, ToolImportProgress onProgress,
             std::shared_ptr<ToolImportJournal> journal) const;

    /// The application's store. The running import keeps its service, which may so outlive the
    /// application: every wait of an import ends it quietly once the store is gone.
    OrvelAppState& _state;
    PreferenceStore& _preferences;
    const AppFolders& _folders;
    Ffmpeg _ffmpeg;
};

} // namespace orvel
