/*
 * Selects a passage in the shared state, then reads back the tab which that selection yields and
 * adjusts it to the takes that exist.
 */
#include "services/passages/passage_opening.h"

#include "providers/orvel_app_state.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"

namespace orvel {

int selectPassageForWork(OrvelAppState& state, const Pericope& pericope) {
    const auto batch = state.batch();
    state.selection().selectPericope(pericope);
    int tab = state.selection().pericopeSelectionTabIndex();
    if (tab == tabIndex::refine) {
        if (const auto take = state.takes().preferredRefineRecordingForCurrentPericope()) {
            state.takes().focus().setRefineRecording(take);
        }
    } else if (tab == tabIndex::understand &&
               !state.takes().recordingsForPericope(pericope).isEmpty()) {
        // Takes exist already, so work goes on at translate. Only the returned value changes; the
        // selection store is not told.
        tab = tabIndex::translate;
    }
    return tab;
}

} // namespace orvel
