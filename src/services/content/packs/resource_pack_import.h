#pragma once

#include "utils/task.h"

#include <QObject>

#include <functional>
#include <optional>

namespace orvel {

class AppFolders;
class ContentCacheService;
class PreferenceStore;
class ResourceStorageState;

struct ResourcePackImportResult {
    /// Media of imported bundles that could not be cached: no or a wrong checksum, or refused.
    int failedMediaCount = 0;
    /// Resources left in the pack because their bundle is for use inside the application only.
    int skippedAppOnlyCount = 0;
    /// Bundles installed and media files cached: none for a pack that brought nothing in.
    int installedBundleCount = 0;
    int cachedMediaCount = 0;

    /// Nothing came in, and nothing was left out: the pack did not import.
    [[nodiscard]] bool broughtNothingIn() const {
        return installedBundleCount == 0 && cachedMediaCount == 0 && skippedAppOnlyCount == 0;
    }
    bool operator==(const ResourcePackImportResult&) const = default;
};

/// The catalogue's installed ledger, as far as a pack import records in it.
struct InstalledLedger {
    std::function<QCoro::Task<>()> ensureInitialized{};
    /// Given every bundle of a pack at once, as (catalogue id, version) in the pack's order.
    std::function<void(QList<std::pair<QString, QString>> bundles)> markInstalled{};
};

struct ResourcePackImportDependencies {
    PreferenceStore& preferences;
    const AppFolders& folders;
    /// The install's content state; the stores named here live as long as it does, and an import
    /// that outlives it ends quietly.
    ResourceStorageState& storage;
    ContentCacheService& cache;
    InstalledLedger ledger;
};

/// Whether the file is a ZIP whose top-level "pack.json" is a valid pack manifest. Never fails.
[[nodiscard]] QCoro::Task<bool> isResourcePack(QString path);

/// Begins the name of an import's work folder in the application's temporary folder, which the
/// start sweeps when a kill left it behind.
inline constexpr QLatin1StringView resourcePackImportWorkPrefix("orvel_resource_pack_import_");

/// Installs the bundles of a pack through the same staging and swap as a single bundle, and
/// restocks the media cache with its files once their checksums match. Bundles for use inside the
/// application only are never taken from a pack. The pack streams from its file, entry by entry.
class ResourcePackImportService : public QObject {
public:
    explicit ResourcePackImportService(ResourcePackImportDependencies dependencies);

    /// None when nothing could be imported; then no bundle is recorded as installed.
    [[nodiscard]] QCoro::Task<std::optional<ResourcePackImportResult>> importPack(QString path);

private:
    class Import;
    /// Opens the media cache and the install ledger where they are not yet; false while the
    /// preferences are closed.
    [[nodiscard]] QCoro::Task<bool> storesReady();
    /// The outcome of `task`, or `Cancelled` once this service or the install is gone.
    template <typename T>
    [[nodiscard]] QCoro::Task<T> whileInstalled(QCoro::Task<T> task) const;

    ResourcePackImportDependencies _dependencies;
};

} // namespace orvel
