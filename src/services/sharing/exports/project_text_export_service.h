#pragma once

#include "platform/folders/app_folders.h"
#include "services/sharing/exports/project_text_export.h"
#include "utils/task.h"

namespace orvel {

/// Previews and writes text exports. It keeps the last request it built, so that the preview and
/// the write of one export build it once.
class ProjectTextExportService {
public:
    explicit ProjectTextExportService(AppFolders folders);

    /// Quick, and touches no file.
    [[nodiscard]] ProjectTextExportPlan plan(const ProjectTextExportRequestPtr& request);
    /// One file as it is, or an archive of several, in the temporary folder; a file of the same
    /// name is replaced. Throws `std::logic_error` when there is nothing to export, and
    /// `FileError` or `ZipError` when the disk fails.
    [[nodiscard]] QCoro::Task<ProjectTextExportResult> write(ProjectTextExportRequestPtr request);
    [[nodiscard]] QList<Pericope>
    passagesWithText(const ProjectTextExportRequestPtr& request) const;

private:
    [[nodiscard]] const TextExportBuild& built(const ProjectTextExportRequestPtr& request);

    AppFolders _folders;
    ProjectTextExportRequestPtr _cachedRequest;
    TextExportBuild _cachedBuild;
};

} // namespace orvel
