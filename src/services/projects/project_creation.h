#pragma once

#include "models/projects/project.h"
#include "models/projects/project_stage_list.h"
#include "services/backup/sheet/cloud_backup_services.h"
#include "utils/task.h"

#include <stdexcept>

namespace orvel {

class OrvelAppState;

/// A new project could not be saved, and is not kept: trying again makes one project, not two.
class ProjectCreationFailed : public std::runtime_error {
public:
    ProjectCreationFailed() : std::runtime_error("The new project could not be saved") {}
};

/// What the form for a new project holds.
struct NewProjectForm {
    QString name;
    ProjectType type = ProjectType::tradition;
    /// Unset for the type's own stages.
    ProjectStageList stages;
};

/// The project that the form describes, made `now` by this install's identity, in the next colour.
[[nodiscard]] Project newProjectFrom(const OrvelAppState& state, const NewProjectForm& form,
                                     Timestamp now);

/// Whether a new project may be backed up to the cloud at once: only where this identity already
/// backs a project up.
[[nodiscard]] bool mayBackUpNewProject(const OrvelAppState& state,
                                       const CloudBackupServices& backup);

/// Saves `project` and, with `backUp`, makes its first cloud backup. Throws
/// `ProjectCreationFailed` when the project could not be saved, and then backs nothing up. The
/// project stays whatever becomes of the backup, whose failure is passed on, as
/// `backUpCreatedProject` words it.
[[nodiscard]] QCoro::Task<> createProject(OrvelAppState& state, CloudBackupServices backup,
                                          Project project, bool backUp, QString noIdentity,
                                          QString unknownError);

} // namespace orvel
