#include "services/resource_root/resource_storage_state.h"

#include "utils/async.h"

#include <QPointer>

namespace orvel {

ResourceStorageState::ResourceStorageState() {
    _rootOpen.resolve();
}

void ResourceStorageState::setMigrationRunning(bool running) {
    _migrationRunning = running;
    if (!running) {
        _rootOpen.resolve();
    }
}

QCoro::Task<ResourceRootWrite> ResourceStorageState::beginRootWrite() {
    // A migration that ends may be followed at once by another, which closes the root again.
    while (!_rootOpen.isSettled()) {
        const Promise<> open = _rootOpen;
        co_await guarded(this, open.task());
    }
    ++_rootWrites;
    co_return ResourceRootWrite(nullptr, [state = QPointer(this)](void*) {
        if (state) {
            --state->_rootWrites;
        }
    });
}

void ResourceStorageState::closeRootForMigration() {
    if (_rootOpen.isSettled()) {
        _rootOpen = Promise<>();
    }
}

} // namespace orvel
