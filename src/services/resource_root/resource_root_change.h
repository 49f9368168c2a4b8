#pragma once

#include "utils/task.h"

#include <functional>

namespace orvel {

class ResourceStorageState;

/// The step after every switch of the resource root, and after a rolled-back one: raises the root
/// generation, so that readers of installed content reload, and has the catalogue and the media
/// cache load again from the new root. `reloadCatalog` replaces the registered catalogue's reload.
/// Throws `ResourceStorageWipeInterrupt` once the wipe has started, and passes on the followers'
/// failures.
[[nodiscard]] QCoro::Task<>
applyResourceStorageRootChange(ResourceStorageState& state,
                               std::function<QCoro::Task<>()> reloadCatalog = {});

} // namespace orvel
