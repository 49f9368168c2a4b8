/*
 * Copies the selected passage and the active project out of the state, so later selection changes
 * leave the result alone.
 */
#include "services/translate/take_destination.h"

#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"

namespace orvel {

std::optional<TakeDestination> selectedDestination(const OrvelAppState& state) {
    const auto passage = state.selection().selectedPericope();
    // An active project alone makes no destination.
    if (!passage) {
        return std::nullopt;
    }
    return TakeDestination{passage->id, state.projects().activeProjectId(),
                           passage->indexReference};
}

} // namespace orvel
