/*
 * Turns an export request into text files in memory, and then into one file on disk. Both plan()
 * and write() go through built(), which keeps the latest build, so a write that follows a plan for
 * the same request reuses it. The disk work runs off the calling thread, on copies of what it
 * needs.
 */
#include "services/sharing/exports/project_text_export_service.h"

#include "models/formats/export_names.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/literals.h"
#include "utils/zip/zip_writer.h"

#include <QDir>

namespace orvel {

ProjectTextExportService::ProjectTextExportService(AppFolders folders)
    : _folders(std::move(folders)) {}

const TextExportBuild& ProjectTextExportService::built(const ProjectTextExportRequestPtr& request) {
    if (request != _cachedRequest) {
        _cachedBuild = buildProjectTextExport(*request);
        // Remembered after the build has succeeded: if building throws, the old request still
        // matches the old build.
        _cachedRequest = request;
    }
    return _cachedBuild;
}

ProjectTextExportPlan ProjectTextExportService::plan(const ProjectTextExportRequestPtr& request) {
    const auto& build = built(request);
    return {.textTypesWithText = textTypesWithText(*request),
            .summary = build.summary,
            .hasFiles = !build.files.isEmpty()};
}

QList<Pericope>
ProjectTextExportService::passagesWithText(const ProjectTextExportRequestPtr& request) const {
    return orvel::passagesWithText(*request);
}

QCoro::Task<ProjectTextExportResult>
ProjectTextExportService::write(ProjectTextExportRequestPtr request) {
    // A copy, because a call for another request may replace the cached build while the worker is
    // still writing.
    const QList<TextExportFile> files = built(request).files;
    if (files.isEmpty()) {
        throw std::logic_error("Nothing to export");
    }
    const QString archiveName =
        buildOrvelExportName({u"text"_s}, u"zip", request->exportedAt, request->project.name);
    const AppFolders folders = _folders;
    co_return co_await offThread([folders, files, archiveName] {
        const QDir folder(folders.orvelTempDirectory());
        // One file goes out under its own fileName; with three, each becomes an archive entry
        // under its zipPath.
        if (files.size() == 1) {
            const QString path = folder.filePath(files.first().fileName);
            writeFileDurably(path, files.first().content.toUtf8());
            return ProjectTextExportResult{.path = path};
        }
        const QString path = folder.filePath(archiveName);
        ZipWriter archive(path);
        for (const auto& file : files) {
            archive.addBytes(file.zipPath, file.content.toUtf8());
        }
        archive.finish();
        return ProjectTextExportResult{.path = path};
    });
}

} // namespace orvel
