/*
 * Makes a project from a filled form, saves it, and backs it up if asked. The caller builds the
 * project first and passes it to `createProject`, which adds it to the store and then waits for
 * the flush. Only a flush that succeeds lets the backup start; one that fails undoes the addition
 * and throws.
 */
#include "services/projects/project_creation.h"

#include "providers/identities/identity_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "services/backup/backup_state_service.h"
#include "utils/typed_name.h"
#include "utils/uuid.h"

namespace orvel {

Project newProjectFrom(const OrvelAppState& state, const NewProjectForm& form, Timestamp now) {
    Project project{.id = newUuid(),
                    .name = typedName(form.name),
                    .colorIndex = state.projects().nextProjectColorIndex(),
                    .projectType = form.type,
                    .createdAt = now,
                    .creatorFingerprint = state.identities().localFingerprint()};
    // Unset stages leave the project's list as it was constructed. Set ones carry the project's
    // own creation time, in UTC, as their time of change.
    if (!form.stages.isUnset()) {
        project.stages = form.stages.normalized();
        project.stages.updatedAt = project.createdAt.toUtc();
    }
    return project;
}

// The states are looked through only once they are initialized; until then the answer is no.
bool mayBackUpNewProject(const OrvelAppState& state, const CloudBackupServices& backup) {
    return backup.isConfigured && backup.states.isInitialized() &&
           ManagedCloudBackupStateService::hasLocalCloudBackupApprovalForIdentity(
               state.identities().localFingerprint(), backup.states.statesByLocalProjectId());
}

QCoro::Task<> createProject(OrvelAppState& state, CloudBackupServices backup, Project project,
                            bool backUp, QString noIdentity, QString unknownError) {
    // Read before the new project is added, so that a failed save can make the former one active
    // again.
    const QString previous = state.projects().activeProjectId();
    state.projects().createProject(project);
    if (!co_await state.flush()) {
        state.discardProjectRow(project.id);
        if (!previous.isEmpty()) {
            state.projects().setActiveProject(previous);
        }
        throw ProjectCreationFailed();
    }
    if (backUp) {
        // The project is moved only here, at its last use: the failure path above still needs its
        // id.
        co_await backUpCreatedProject(backup, std::move(project), std::move(noIdentity),
                                      std::move(unknownError));
    }
}

} // namespace orvel
