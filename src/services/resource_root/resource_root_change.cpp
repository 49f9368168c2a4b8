/*
 * Raises the root generation before the reloads, then runs them one after the other, catalogue
 * first.
 */
#include "services/resource_root/resource_root_change.h"

#include "services/resource_root/resource_storage_state.h"
#include "utils/async.h"

namespace orvel {

QCoro::Task<> applyResourceStorageRootChange(ResourceStorageState& state,
                                             std::function<QCoro::Task<>()> reloadCatalog) {
    state.throwIfWipeStarted();
    state.bumpResourceRootGeneration();
    // A copy, so the callbacks stay the same across the waits below.
    const ResourceRootFollowers followers = state.rootFollowers();
    if (const auto& reload = reloadCatalog ? reloadCatalog : followers.reloadCatalog) {
        co_await guarded(&state, reload());
    }
    // Checked again because the wipe can start during the wait above.
    state.throwIfWipeStarted();
    if (followers.reloadMediaCache) {
        co_await guarded(&state, followers.reloadMediaCache());
    }
    state.throwIfWipeStarted();
}

} // namespace orvel
