#include "services/share/discarded_project.h"

#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"

namespace orvel {

void discardProjectCreatedByImport(OrvelAppState& state, const QString& created,
                                   const QString& previous) {
    state.discardProjectRow(created);
    ProjectStore& projects = state.projects();
    if (!previous.isEmpty() && previous != created && projects.projectById(previous) &&
        projects.activeProjectId() != previous) {
        projects.setActiveProject(previous);
    }
}

} // namespace orvel
