#pragma once

#include "services/content/content_cache_folder.h"
#include "services/content/content_cache_manifest.h"
#include "services/content/resumable_download.h"
#include "utils/promise.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>

namespace orvel {

/// The cache cannot be used, such as when the resource root cannot be written.
class ContentCacheError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AppFolders;
class Clock;
class HttpClient;
class HttpResponse;
class PreferenceStore;
class ResourceStorageState;

/// What a batch of downloads did.
struct BatchDownloadResult {
    int total = 0;
    int downloaded = 0;
    int failed = 0;
    int alreadyCached = 0;
    qint64 bytesDownloaded = 0;

    bool operator==(const BatchDownloadResult&) const = default;
};

struct MediaDownloadOptions {
    /// Received bytes and total bytes, or -1 when the size is unknown.
    std::function<void(qint64, qint64)> onProgress{};
    std::function<bool()> isCancelled{};
    /// Kept whatever the cache's size.
    bool pin = false;
    /// The most that is read; a longer body fails the download.
    qint64 maxBytes = maxContentDownloadBytes;
};

/// The local copies of media that installed content names by address: one file per canonical
/// address, named by its SHA-256, in "content_cache" under the resource root. Files the user asked
/// for are pinned; the others are evicted, least recently used first, beyond 2 GiB. Every lookup
/// answers from memory; the manifest is written in the background, one write at a time.
class ContentCacheService : public QObject {
    Q_OBJECT

public:
    /// Once the storage wipe has started, a change of root is ignored.
    ContentCacheService(PreferenceStore& preferences, const AppFolders& folders,
                        ResourceStorageState& storage, HttpClient& http, const Clock& clock);
    ~ContentCacheService() override;

    /// Loads the manifest of the current root once. Throws `ContentCacheError` when the root
    /// cannot be written.
    [[nodiscard]] QCoro::Task<> initialize();
    [[nodiscard]] bool isInitialized() const { return _initialized; }
    /// Loads the manifest of the root that has just replaced the old one.
    [[nodiscard]] QCoro::Task<> onResourceStorageRootChanged();

    /// The address as the cache keys it: an http(s) address with its scheme in lower case.
    [[nodiscard]] static QString canonicalUrl(const QString& url);
    /// The path that the cache keeps an address's copy under, in `cacheRoot`.
    [[nodiscard]] static QString cachedFilePath(const QString& cacheRoot, const QString& url,
                                                const QString& extension);
    /// The lower-cased extension of the address's last path segment, with its dot.
    [[nodiscard]] static QString urlExtension(const QString& url);

    [[nodiscard]] bool isCached(const QString& url) const;
    [[nodiscard]] std::optional<QString> localPath(const QString& url) const;
    /// False for an empty list.
    [[nodiscard]] bool allCached(const QStringList& urls) const;
    [[nodiscard]] std::optional<CacheEntry> entry(const QString& url) const;

    /// The local copy, fetched unless there is one. One transfer per address, however many ask;
    /// the options of the first caller hold. Nothing before `initialize`.
    [[nodiscard]] QCoro::Task<std::optional<QString>>
    downloadUrl(QString url, MediaDownloadOptions options = {});
    /// Pinned, three at a time. `onProgress` gets the number done and the list's length.
    [[nodiscard]] QCoro::Task<BatchDownloadResult>
    downloadUrls(QStringList urls, std::function<bool()> isCancelled,
                 std::function<void(int, int)> onProgress);
    void markUsed(const QString& url);
    /// Stops the address's transfer under way, whoever asked for it; its copy is not kept.
    void cancelTransfer(const QString& url);
    /// Copies a local file in as the address's copy, pinned. Initialises first when need be.
    [[nodiscard]] QCoro::Task<bool> importLocalFile(QString url, QString path);
    /// The removals wait while the resource root is being moved, and then remove from the root
    /// that the move left.
    [[nodiscard]] QCoro::Task<CacheRemoval> removeUrls(QStringList urls);
    /// Removes every entry not in `keep`; nothing at all for an empty set unless `allowEmpty`.
    [[nodiscard]] QCoro::Task<CacheRemoval> reclaimUnreferenced(QSet<QString> keep,
                                                                bool allowEmpty = false);
    /// Gives the number of files that could not be deleted.
    [[nodiscard]] QCoro::Task<int> clearAll();

    [[nodiscard]] qint64 totalCachedBytes() const { return _totalBytes; }
    [[nodiscard]] int cachedFileCount() const { return int(_entries.size()); }
    [[nodiscard]] QString cacheRoot() const { return _cacheRoot; }
    [[nodiscard]] qint64 cachedBytesFor(const QStringList& urls) const;

    /// Ends when every manifest write asked for so far has been made, and makes a failed one again;
    /// says whether the stored manifest now names every entry.
    [[nodiscard]] QCoro::Task<bool> flushManifest();

signals:
    void changed();

private:
    struct Transfer;
    struct Eviction;

    /// Where the cache keeps an address's copy, relative to its folder.
    [[nodiscard]] static QString storedFilePath(const QString& url, const QString& extension);
    [[nodiscard]] QString absolutePath(const QString& stored) const;
    /// A copy of the entry under `key`, with its file's absolute path. It names the key as its
    /// address, which is what every use and removal goes by, whatever address the record holds.
    [[nodiscard]] CacheEntry located(const QString& key, const CacheEntry& stored) const;
    [[nodiscard]] QCoro::Task<> loadWithEpochRetry();
    [[nodiscard]] QCoro::Task<std::optional<QString>> runDownload(QString url, QString stored,
                                                                  MediaDownloadOptions options);
    /// Writes the body to `incoming` and moves it into place once it is whole.
    [[nodiscard]] QCoro::Task<std::optional<QString>>
    fetch(QString url, QString stored, QString incoming, MediaDownloadOptions options);
    /// Writes the body into `incoming` and gives its length, or none when `stop` or `options`'s
    /// bound ended it first.
    [[nodiscard]] QCoro::Task<std::optional<qint64>> receiveBody(HttpResponse& response,
                                                                 QString incoming,
                                                                 std::function<bool()> stop,
                                                                 MediaDownloadOptions options);
    [[nodiscard]] QCoro::Task<> enforceUnpinnedLimit(QString freshUrl);
    [[nodiscard]] QCoro::Task<qint64> evict(qint64 total, qint64 target,
                                            std::optional<QString> protectedUrl, bool secondPass);
    [[nodiscard]] QCoro::Task<CacheRemoval> removeKeys(QStringList keys);
    [[nodiscard]] QCoro::Task<CacheRemoval> deleteEntries(std::vector<CacheEntry> targets);
    /// Ends once no removal of `key` is under way.
    [[nodiscard]] QCoro::Task<> awaitRemovalOf(QString key);
    void saveManifest();
    void putEntry(const CacheEntry& entry);
    void dropEntries(const QSet<QString>& keys);
    void replaceEntries(CacheManifest entries);
    [[nodiscard]] QCoro::Task<> writeManifestWhileDirty();

    PreferenceStore& _preferences;
    const AppFolders& _folders;
    HttpClient& _http;
    const Clock& _clock;
    ResourceStorageState& _storage;

    /// Paths in their stored form, relative to the cache folder: a whole library has thousands of
    /// entries, each of which would otherwise hold the whole folder's path again.
    CacheManifest _entries;
    QHash<QString, std::shared_ptr<Transfer>> _inFlight;
    /// The addresses whose files are being deleted, each with the end of its removal.
    QHash<QString, Promise<>> _removing;
    bool _initialized = false;
    int _rootEpoch = 0;
    std::optional<Promise<>> _initializing;
    QString _cacheRoot;
    /// The cache folder with a closing "/", before each stored path.
    QString _cacheFolder;
    QString _manifestPath;
    qint64 _totalBytes = 0;
    bool _manifestDirty = false;
    /// Whether the last manifest write reached the disk.
    bool _manifestStored = true;
    std::optional<Promise<>> _manifestWrite;
};

/// `mergeResourceContentCacheManifests` on the long-work workers, as the copy of the move that it
/// ends: the manifests may name thousands of files.
[[nodiscard]] QCoro::Task<> mergeContentCacheManifestsOfMove(QString destinationRoot,
                                                             QString sourceRoot);

} // namespace orvel
