#include "services/resource_root/resource_storage_state.h"

#include "utils/async.h"

#include <QPointer>

namespace orvel {
namespace {

using namespace std::chrono_literals;

/// How often a migration or a switch of the root looks whether the writes running have ended.
constexpr auto rootWritesPoll = 100ms;

} // namespace

ResourceStorageState::ResourceStorageState() {
    _rootOpen.resolve();
    _migrationAwaitsWrites.resolve();
}

void ResourceStorageState::setMigrationRunning(bool running) {
    _migrationRunning = running;
    // A move given up while it waited for a switch leaves the root closed for that switch.
    if (!running && !_switchHoldsRoot) {
        _rootOpen.resolve();
    }
}

QCoro::Task<ResourceRootWrite> ResourceStorageState::beginRootWrite() {
    // A migration that ends may be followed at once by another, which closes the root again.
    while (!_rootOpen.isSettled()) {
        const Promise<> open = _rootOpen;
        co_await guarded(this, open.task());
    }
    // The wipe empties the root, and what a write put there now would outlive it. A wipe that
    // cuts a move short opens the root again, so the writes that waited for the move stop here.
    throwIfWipeStarted();
    ++_rootWrites;
    co_return ResourceRootWrite(nullptr, [state = QPointer(this)](void*) {
        if (state) {
            --state->_rootWrites;
        }
    });
}

std::shared_ptr<void> ResourceStorageState::holdWhileAwaitingRootWrites() {
    // A switch and a move may wait together: the flow goes on once neither waits any more.
    if (_awaitingWrites++ == 0) {
        _migrationAwaitsWrites = Promise<>();
    }
    return {nullptr, [state = QPointer(this)](void*) {
                if (state && --state->_awaitingWrites == 0) {
                    state->_migrationAwaitsWrites.resolve();
                }
            }};
}

QCoro::Task<> ResourceStorageState::letWaitingMigrationBegin() {
    while (!_migrationAwaitsWrites.isSettled()) {
        const Promise<> awaiting = _migrationAwaitsWrites;
        co_await guarded(this, awaiting.task());
    }
}

void ResourceStorageState::closeRootForMigration() {
    if (_rootOpen.isSettled()) {
        _rootOpen = Promise<>();
    }
}

QCoro::Task<bool> ResourceStorageState::closeRootOnceWritesEnd(std::function<bool()> stop) {
    // Given back once the root is closed: a batch of downloads that waits for it goes on then,
    // and its next download waits for the root to open again.
    const std::shared_ptr<void> awaiting = holdWhileAwaitingRootWrites();
    // A switch that closed the root first ends before this begins.
    while (rootWritesRunning() || !_rootOpen.isSettled()) {
        throwIfWipeStarted();
        if (stop && stop()) {
            co_return false;
        }
        co_await guarded(this, delay(rootWritesPoll));
    }
    closeRootForMigration();
    co_return true;
}

QCoro::Task<std::shared_ptr<void>> ResourceStorageState::closeRootForSwitch() {
    // A move under way settles the root first: the one that ended last would otherwise name the
    // root, whichever was chosen last.
    while (_migrationRunning) {
        throwIfWipeStarted();
        co_await guarded(this, delay(rootWritesPoll));
    }
    co_await closeRootOnceWritesEnd({});
    _switchHoldsRoot = true;
    // Also when the switch is given up: the writes that wait for it would wait for ever. A move
    // that began meanwhile waits for this.
    co_return std::shared_ptr<void>(nullptr, [state = QPointer(this)](void*) {
        if (state) {
            state->_switchHoldsRoot = false;
            state->_rootOpen.resolve();
        }
    });
}

} // namespace orvel
