#pragma once

#include "platform/folders/app_folders.h"
#include "services/bundles/exports/project_text_export.h"
#include "utils/task.h"

#include <QObject>

namespace orvel {

/// Previews and writes text exports. Building one reads every take of the request, which for a
/// whole Bible takes longer than a frame, so it runs on a worker; the last request built is kept,
/// so that the preview and the write of one export build it once.
///
/// Deleting the service ends its flows with `Cancelled`.
class ProjectTextExportService : public QObject {
    Q_OBJECT

public:
    explicit ProjectTextExportService(AppFolders folders, QObject* parent = nullptr);

    /// Touches no file.
    [[nodiscard]] QCoro::Task<ProjectTextExportPlan> plan(ProjectTextExportRequestPtr request);
    /// One file as it is, or an archive of several, staged in a folder of its own that the caller
    /// deletes once the file is delivered. Throws `std::logic_error` when there is nothing to
    /// export, and `FileError` or `ZipError` when the disk fails.
    [[nodiscard]] QCoro::Task<ProjectTextExportResult> write(ProjectTextExportRequestPtr request);
    /// Quick.
    [[nodiscard]] QList<Pericope>
    passagesWithText(const ProjectTextExportRequestPtr& request) const;

private:
    using Build = std::shared_ptr<const TextExportBuild>;

    [[nodiscard]] QCoro::Task<Build> built(ProjectTextExportRequestPtr request);

    AppFolders _folders;
    ProjectTextExportRequestPtr _cachedRequest;
    Build _cachedBuild;
};

} // namespace orvel
