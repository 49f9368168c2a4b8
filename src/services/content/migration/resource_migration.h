#pragma once

#include "services/content/migration/resource_migration_activity.h"
#include "utils/task.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// Moves all resource content from the active root to another one, and then makes that the active
// root. Every file goes through a temporary name and is synced; the copy is checked byte for byte
// before the switch; the switch keeps a snapshot of the preferences to roll back; and only then is
// the source deleted. A journal in the preferences says at every point how a crash is resolved at
// the next start. The files are copied and hashed on workers.

namespace orvel {

class AppFolders;
class Clock;
class PreferenceStore;
class ResourceStorageState;

enum class ResourceStorageKind { internal, removable, custom };

struct ResourceMigrationRequest {
    QString sourceContentRoot;
    QString destContentRoot;
    /// The place as chosen: the parent of "orvel_resources" for removable and custom places.
    QString destParentPath;
    ResourceStorageKind destKind = ResourceStorageKind::internal;
    std::optional<qint64> destFreeBytes;
};

enum class ResourceMigrationPhase { precheck, copy, adopt, verify, commit, deleteSource };

enum class ResourceMigrationStatus {
    succeeded,
    refusedSpace,
    refusedFileTooLarge,
    refusedConflict,
    /// The destination lies in the content that would be copied.
    refusedInsideContent,
    cancelled,
    interrupted,
    storageFull,
    /// The journal could not be saved.
    phoneStorageFull,
    storageRemoved,
    adoptFailed,
    verifyFailed,
    commitFailed,
    deleteFailed,
};

struct ResourceMigrationOutcome {
    ResourceMigrationStatus status = ResourceMigrationStatus::succeeded;
    QList<ResourceMigrationPhase> phases;
    std::optional<ResourceMigrationPhase> failedPhase;
    std::optional<qint64> requiredBytes;
    std::optional<qint64> availableBytes;
    /// A file's base name, a relative path or a bundle id, as the status calls for.
    std::optional<QString> detail;
};

struct ResourceMigrationDependencies {
    PreferenceStore& preferences;
    ResourceStorageState& storage;
    ResourceMigrationActivity& activity;
    const Clock& clock;
    std::function<bool()> isCancelled = [] { return false; };
    /// Copied and total bytes, at most ten times a second and once at each end.
    std::function<void(qint64, qint64)> onProgress{};
    /// The root-change step; `applyResourceStorageRootChange` when none is given.
    std::function<QCoro::Task<>()> changeRoot{};
    /// Merges the source's media cache manifest into the destination's, given both roots.
    std::function<QCoro::Task<>(QString, QString)> mergeCacheManifests{};
};

/// One object serves one run.
class ResourceMigration : public QObject {
public:
    explicit ResourceMigration(ResourceMigrationDependencies dependencies);
    ~ResourceMigration() override;

    /// Never fails for the expected kinds of trouble. An unexpected failure passes on after the
    /// running flag was cleared.
    [[nodiscard]] QCoro::Task<ResourceMigrationOutcome> run(ResourceMigrationRequest request);

private:
    class Run;
    ResourceMigrationDependencies _dependencies;
};

/// Where migration failures come from, for the statuses they give.
[[nodiscard]] ResourceMigrationStatus resourceMigrationStatusForIo(const std::exception& error);

} // namespace orvel
