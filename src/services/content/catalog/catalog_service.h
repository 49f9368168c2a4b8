#pragma once

#include "models/content/catalog.h"
#include "services/content/catalog/installed_bundle_folders.h"
#include "services/content/install/bundle_adoption.h"
#include "services/content/resumable_download.h"
#include "utils/promise.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <functional>
#include <optional>

namespace orvel {

class AppFolders;
class CatalogCopyMemo;
class HttpClient;
class PreferenceStore;
class ResourceStorageState;
class SensitiveAssetService;

struct CatalogServiceDependencies {
    PreferenceStore& preferences;
    const AppFolders& folders;
    /// The install's content state; the stores named here live as long as it does.
    ResourceStorageState& storage;
    SensitiveAssetService& packagedData;
    HttpClient& http;
    /// "host" or "host:port" of the catalogue; empty when this build fetches none.
    QString catalogHost;
    /// The application's own version. May throw, which leaves it unknown.
    std::function<QString()> runningVersion;
    std::chrono::milliseconds idleTimeout = contentIdleTimeout;
    /// Shared by the application's instances; none reads every copy afresh.
    CatalogCopyMemo* copyMemo = nullptr;
};

/// The content catalogue, usable offline, and what of it is on this device. The document comes
/// from the network, from its encrypted copy in the resource root, or from the packaged snapshot.
/// Three ledgers in the preferences record installed, dismissed and seen entries. Instances share
/// the preferences and the copy, and see each other's changes only after a reload.
class CatalogService : public QObject {
    Q_OBJECT

public:
    explicit CatalogService(CatalogServiceDependencies dependencies);
    ~CatalogService() override;

    /// Loads the version, the ledgers and the cached catalogue, once, and brings the installed
    /// ledger in line with the bundle folders: it forgets those that are gone and adopts those
    /// found. A call while another runs waits for that one.
    [[nodiscard]] QCoro::Task<> initialize();
    [[nodiscard]] bool isInitialized() const { return _initialization.done; }
    /// The part of `initialize` that reads only what was stored: the version, the ledgers and the
    /// cached catalogue, as the first screens show them, without a look at the bundle folders.
    /// Once, and a call while another runs waits for that one.
    [[nodiscard]] QCoro::Task<> loadStoredState();
    [[nodiscard]] bool hasStoredState() const { return _storedState.done; }
    /// Reads the ledgers and the cached catalogue again, after a change of root or of another
    /// instance.
    [[nodiscard]] QCoro::Task<> reloadLocalState();
    /// Puts a staged or an old plain copy of the catalogue right. Never throws.
    [[nodiscard]] QCoro::Task<> migrateLegacyPlaintextCacheIfNeeded();

    /// Fetches the catalogue. False without a host, on any failure, and for any status but 200.
    [[nodiscard]] QCoro::Task<bool> refresh();
    /// This build has a catalogue to fetch; without one only the packaged and stored copies show.
    [[nodiscard]] bool fetchesCatalogue() const { return !_dependencies.catalogHost.isEmpty(); }
    /// The last refresh failed for want of a connection, rather than by a bad answer.
    [[nodiscard]] bool lastRefreshWasNetworkFailure() const {
        return _lastRefreshWasNetworkFailure;
    }

    [[nodiscard]] const QList<CatalogEntry>& visibleEntries() const { return _visibleEntries; }
    [[nodiscard]] const std::optional<Catalog>& cachedCatalog() const { return _catalog; }
    [[nodiscard]] QString runningVersion() const { return _runningVersion; }

    /// May schedule the removal of an installed id whose folder is gone.
    [[nodiscard]] BundleStatus statusOf(const CatalogEntry& entry);
    /// The catalogue badge: visible entries for the type that are neither installed, dismissed
    /// nor seen.
    [[nodiscard]] int newSinceSeenForProjectType(ProjectType type);
    void markCatalogSeen();

    void markInstalled(const QString& id, const QString& version) {
        markAllInstalled({{id, version}});
    }
    /// Each (id, version) as `markInstalled` records it, in order, with one save and one
    /// announcement: a pack may bring thousands.
    void markAllInstalled(const QList<std::pair<QString, QString>>& bundles);
    void markUninstalled(const QString& id, const std::optional<QString>& dismissedVersion = {});
    /// Records the bundles found under the resource root as installed. A change of the root, of
    /// its bundles or of the ledgers while the folders are read has them read again, so that what
    /// an older reading found never undoes it.
    [[nodiscard]] QCoro::Task<> adoptResourceContent(bool ledgerLoaded = false);
    [[nodiscard]] const QHash<QString, QString>& installedBundles() const { return _installed; }

    /// The newer release of the application that is not dismissed, if the catalogue names one.
    [[nodiscard]] std::optional<AppRelease> availableAppUpdate() const;
    void dismissAppUpdate(const QString& version);

    /// The bundle's ZIP in the root's downloads folder, or none with `lastDownloadError` set.
    [[nodiscard]] QCoro::Task<std::optional<QString>>
    downloadBundle(CatalogEntry entry, std::function<void(qint64, qint64)> onProgress);
    [[nodiscard]] QCoro::Task<std::optional<QString>>
    downloadUrlToFile(QString url, QString destination, qint64 expectedSize,
                      std::function<void(qint64, qint64)> onProgress, QString checksum = {});
    /// The root's downloads folder, made when missing; none when the root cannot be written.
    [[nodiscard]] QCoro::Task<std::optional<QString>> prepareDownloadsFolder();
    /// Where the root's downloads go, whether or not the folder is there; none without a root.
    [[nodiscard]] std::optional<QString> downloadsFolder() const;
    [[nodiscard]] std::optional<CatalogDownloadError> lastDownloadError() const {
        return _lastDownloadError;
    }

signals:
    /// The ledgers, the catalogue or the running version changed.
    void changed();

private:
    void loadClientVersion();
    void loadInstalledBundles();
    [[nodiscard]] QCoro::Task<> loadCachedCatalog();
    [[nodiscard]] QCoro::Task<> reconcileCaches(QString root);
    /// The catalogue of an encrypted copy; none when it is missing or cannot be read.
    [[nodiscard]] QCoro::Task<std::optional<Catalog>> readCacheCopy(QString path);
    [[nodiscard]] QCoro::Task<> migrateLegacyCache(QString root);
    [[nodiscard]] QCoro::Task<> saveCachedCatalog(QString text);
    void reconcileInstalledAgainstDisk();
    void rebuildVisibleEntries();
    void seedSeenBaselineIfNeeded();
    void saveSeen();
    void saveBundleState();
    [[nodiscard]] bool bundleDirectoryMissing(const CatalogEntry& entry) const;
    [[nodiscard]] bool configuredRootUnreachable() const;
    void scheduleDropStaleInstalled(const QString& id);
    void armDropPersist();
    [[nodiscard]] std::optional<QString> resolvedRoot() const;
    /// The outcome of `task`, or `Cancelled` once this service or the install is gone: a screen's
    /// catalogue may outlive the application whose stores it was given.
    template <typename T>
    [[nodiscard]] QCoro::Task<T> whileInstalled(QCoro::Task<T> task) const;

    /// A step that runs once: callers while it runs wait for it, and a failed run may be tried
    /// again.
    struct OnceStep {
        bool done = false;
        std::optional<Promise<>> running;
    };
    [[nodiscard]] QCoro::Task<> runOnce(OnceStep CatalogService::* step,
                                        QCoro::Task<> (CatalogService::*work)());
    [[nodiscard]] QCoro::Task<> readStoredState();
    [[nodiscard]] QCoro::Task<> settleWithDisk();
    void ledgerChanged() { ++_ledgerRevision; }

    CatalogServiceDependencies _dependencies;
    std::optional<Catalog> _catalog;
    QList<CatalogEntry> _visibleEntries;
    QString _runningVersion;
    QHash<QString, QString> _installed;
    QHash<QString, QString> _dismissed;
    QString _dismissedUpdate;
    std::optional<QString> _resourceRootPath;
    mutable InstalledBundleFolders _bundleFolders;
    std::optional<QString> _configuredRootSetting;
    QSet<QString> _seen;
    bool _seenBaselineTaken = false;
    OnceStep _storedState;
    OnceStep _initialization;
    /// Counts the changes of the installed and dismissed ledgers.
    qint64 _ledgerRevision = 0;
    bool _lastRefreshWasNetworkFailure = false;
    std::optional<CatalogDownloadError> _lastDownloadError;
    bool _dropPersistRunning = false;
    bool _dropPersistAgain = false;
};

} // namespace orvel
