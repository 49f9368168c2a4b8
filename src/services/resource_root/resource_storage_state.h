#pragma once

#include "utils/task.h"

#include <QObject>

#include <functional>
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

/// What the content store shares across one install: two counters that readers of installed
/// content compare to tell whether their indices still match the disk, and two flags that keep a
/// migration and the emergency wipe apart. Owned once by the application and handed by reference;
/// it lives on the interface thread. Nothing of it is stored.
///
/// It lives exactly as long as the install's content stores, so work that may outlive the install,
/// such as an import whose service its caller keeps, ends quietly once it is gone (`guarded`).
class ResourceStorageState : public QObject {
public:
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
    void setMigrationRunning(bool running) { _migrationRunning = running; }

    [[nodiscard]] bool wipeStarted() const { return _wipeStarted; }
    void setWipeStarted() { _wipeStarted = true; }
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

private:
    void tellContentChanged() const {
        if (_followers.contentChanged) {
            _followers.contentChanged();
        }
    }

    ResourceRootFollowers _followers;
    qint64 _diskGeneration = 0;
    qint64 _rootGeneration = 0;
    bool _migrationRunning = false;
    bool _wipeStarted = false;
};

} // namespace orvel
