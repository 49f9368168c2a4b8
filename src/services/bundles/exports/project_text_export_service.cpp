/*
 * Builds a text export on a worker and hands it on either as a preview or as a staged file. Both
 * flows start in `built`, which keeps a single request and build pair; the preview then scans the
 * takes once more for the types that have text, while the write stages one file or an archive.
 * Results come back to the flow through `guarded`, and the work sent to a worker captures shared
 * pointers and copies, not the service itself.
 */
#include "services/bundles/exports/project_text_export_service.h"

#include "models/formats/export_names.h"
#include "services/file_delivery/export_cleanup.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/literals.h"
#include "utils/zip/zip_writer.h"

namespace orvel {
namespace {

/// One file as it is, or an archive of several.
QString stageTextExport(const AppFolders& folders, const TextExportBuild& build,
                        const QString& archiveName) {
    const auto& files = build.files;
    // An empty build would fall through to the archive branch; `write` turns it away before it
    // gets here.
    if (files.size() == 1) {
        const auto& file = files.first();
        return stageExportFile(folders, file.fileName, file.content.toUtf8());
    }
    return stageExportFile(folders, archiveName, [&files](const QString& path) {
        ZipWriter archive(path);
        for (const auto& file : files) {
            archive.addBytes(file.zipPath, file.content.toUtf8());
        }
        archive.finish();
    });
}

} // namespace

ProjectTextExportService::ProjectTextExportService(AppFolders folders, QObject* parent)
    : QObject(parent), _folders(std::move(folders)) {}

QCoro::Task<ProjectTextExportService::Build>
ProjectTextExportService::built(ProjectTextExportRequestPtr request) {
    // Compares addresses, not contents, so an equal request in a new object is built again. The
    // cache owns its request, so a later one cannot turn up at the same address and be mistaken
    // for it.
    if (request == _cachedRequest) {
        co_return _cachedBuild;
    }
    // The request cannot change, so the worker may read it while the caller holds it.
    Build build = co_await guarded(this, offThreadInBackground([request] {
                                       return std::make_shared<const TextExportBuild>(
                                           buildProjectTextExport(*request));
                                   }));
    // Reached only when the build succeeded: a failure leaves the earlier pair in place. No await
    // may come between these two assignments, or another flow could find a request beside the
    // wrong build.
    _cachedRequest = std::move(request);
    _cachedBuild = build;
    co_return build;
}

QCoro::Task<ProjectTextExportPlan>
ProjectTextExportService::plan(ProjectTextExportRequestPtr request) {
    // Held locally because another request may replace the cached build during the await below.
    const Build build = co_await built(request);
    // Every take of every passage is looked at again.
    QSet<QString> types = co_await guarded(
        this, offThreadInBackground([request] { return textTypesWithText(*request); }));
    co_return ProjectTextExportPlan{.textTypesWithText = std::move(types),
                                    .summary = build->summary,
                                    .hasFiles = !build->files.isEmpty()};
}

QList<Pericope>
ProjectTextExportService::passagesWithText(const ProjectTextExportRequestPtr& request) const {
    return orvel::passagesWithText(*request);
}

QCoro::Task<ProjectTextExportResult>
ProjectTextExportService::write(ProjectTextExportRequestPtr request) {
    const Build build = co_await built(request);
    if (build->files.isEmpty()) {
        throw std::logic_error("Nothing to export");
    }
    const QString archiveName =
        buildOrvelExportName({u"text"_s}, u"zip", request->exportedAt, request->project.name);
    // Copied so that the worker does not reach into the service, which may be deleted meanwhile.
    const AppFolders folders = _folders;
    co_return co_await guarded(this, offThreadInBackground([folders, build, archiveName] {
                                   return ProjectTextExportResult{
                                       .path = stageTextExport(folders, *build, archiveName)};
                               }));
}

} // namespace orvel
