#pragma once

#include "utils/promise.h"
#include "utils/turn_queue.h"

#include <QObject>

#include <functional>
#include <memory>
#include <stdexcept>

namespace orvel {

/// Root-changing work stops with this once the emergency wipe has begun.
class ResourceStorageWipeInterrupt : public std::runtime_error {
public:
    ResourceStorageWipeInterrupt() : std::runtime_error("The storage wipe has started") {}
};

/// The services that hold state taken from the resource root, and follow it when it changes.
struct ResourceRootFollowers {
    /// The catalogue's ledgers and cached copy; none while no catalogue has finished loading.
    std::function<QCoro::Task<>()> reloadCatalog{};
    /// The media cache's manifest.
    std::function<QCoro::Task<>()> reloadMediaCache{};
    /// The readers of installed content, told at once after every change of bundle folders or of
    /// the root. They decide themselves whether what they hold is still current.
    std::function<void()> contentChanged{};
};

/// Held by work that writes content into the resource root, from before it names the root until
/// its last file is in place. The write ends when the last copy goes.
using ResourceRootWrite = std::shared_ptr<void>;

/// What the content store shares across one install: two counters that readers of installed
/// content compare to tell whether their indices still match the disk, two flags that keep a
/// migration and the emergency wipe apart, and the writes that a migration waits for. Owned once
/// by the application and handed by reference; it lives on the interface thread. Nothing of it is
/// stored.
///
/// It lives exactly as long as the install's content stores, so work that may outlive the install,
/// such as an import whose service its caller keeps, ends quietly once it is gone (`guarded`).
class ResourceStorageState : public QObject {
    Q_OBJECT

public:
    ResourceStorageState();

    /// Raised by every change of bundle folders.
    [[nodiscard]] qint64 contentBundlesDiskGeneration() const { return _diskGeneration; }
    void bumpContentBundlesDiskGeneration() {
        ++_diskGeneration;
        tellContentChanged();
    }

    /// Raised by every change of the resource root.
    [[nodiscard]] qint64 resourceRootGeneration() const { return _rootGeneration; }
    void bumpResourceRootGeneration() {
        ++_rootGeneration;
        tellContentChanged();
    }

    [[nodiscard]] bool migrationRunning() const { return _migrationRunning; }
    /// Ending a migration lets the writes that wait for it begin, unless a switch holds the root.
    void setMigrationRunning(bool running);

    /// Waits while a migration moves the content or a switch changes the root, so that the write
    /// goes to the root that they settled on: the writer names the root only once this is done. A
    /// migration that waits for the writes running lets a new one begin, as that may be part of one
    /// running. Throws `ResourceStorageWipeInterrupt` once the wipe has started, even after
    /// waiting.
    [[nodiscard]] QCoro::Task<ResourceRootWrite> beginRootWrite();
    [[nodiscard]] bool rootWritesRunning() const { return _rootWrites > 0; }
    /// Held by a migration while it waits for the writes running, which a flow of many writes,
    /// such as a batch of downloads, lets end between two of its own until no hold is left.
    [[nodiscard]] std::shared_ptr<void> holdWhileAwaitingRootWrites();
    /// Between two writes of a flow of many, and never while it holds one: lets a migration that
    /// waits for the writes running begin, and ends once it has closed the root or stopped
    /// waiting. The flow's next write then waits for the migration to end.
    [[nodiscard]] QCoro::Task<> letWaitingMigrationBegin();
    /// For a migration once no write runs: the writes that begin from now on wait until it ends.
    void closeRootForMigration();
    /// For a migration or a switch of the root, which must not begin while a write names the
    /// root: waits until no write runs, letting a flow of many writes pause between two of its own
    /// (`letWaitingMigrationBegin`), and until a switch that closed the root has ended; then closes
    /// the root. Answers false, the root left as it was, once `stop` answers true. Throws
    /// `ResourceStorageWipeInterrupt` once the wipe has started.
    [[nodiscard]] QCoro::Task<bool> closeRootOnceWritesEnd(std::function<bool()> stop);
    /// For a switch of the root, which moves nothing: once no move runs, closes the root as above,
    /// until the hold goes. The writes and the move that wait meanwhile then name the new root.
    [[nodiscard]] QCoro::Task<std::shared_ptr<void>> closeRootForSwitch();

    /// Held by an install from before it prepares the replacement of a bundle folder until the
    /// replacement is in place or discarded. Two installs of one bundle would share one staging
    /// folder and fill it with both, and the leftover clean-up of one could undo the swap of the
    /// other. A reclaim of the media cache holds it too, as an install may have taken media in
    /// for bundles that are not in place yet. Taken while a root write is held, never before.
    [[nodiscard]] QCoro::Task<TurnQueue::Turn> takeBundleInstallTurn() {
        return _bundleInstalls.next();
    }

    [[nodiscard]] bool wipeStarted() const { return _wipeStarted; }
    void setWipeStarted() {
        _wipeStarted = true;
        emit wipeStarting();
    }
    void clearWipeStarted() { _wipeStarted = false; }
    /// Throws `ResourceStorageWipeInterrupt` once the wipe has started.
    void throwIfWipeStarted() const {
        if (_wipeStarted) {
            throw ResourceStorageWipeInterrupt();
        }
    }

    /// Registered once by the application.
    void setRootFollowers(ResourceRootFollowers followers) { _followers = std::move(followers); }
    [[nodiscard]] const ResourceRootFollowers& rootFollowers() const { return _followers; }

signals:
    /// The wipe has begun: a transfer into the root ends now rather than at its next step, which
    /// may come after the wipe has taken what it wrote.
    void wipeStarting();

private:
    void tellContentChanged() const {
        if (_followers.contentChanged) {
            _followers.contentChanged();
        }
    }

    ResourceRootFollowers _followers;
    qint64 _diskGeneration = 0;
    qint64 _rootGeneration = 0;
    int _rootWrites = 0;
    /// Settled while no migration holds the root closed.
    Promise<> _rootOpen;
    /// Unsettled while a migration or a switch waits for the writes running.
    Promise<> _migrationAwaitsWrites;
    /// The holds of `holdWhileAwaitingRootWrites` that have not gone.
    int _awaitingWrites = 0;
    bool _migrationRunning = false;
    /// While a switch keeps `_rootOpen` unsettled.
    bool _switchHoldsRoot = false;
    bool _wipeStarted = false;
    TurnQueue _bundleInstalls;
};

} // namespace orvel
