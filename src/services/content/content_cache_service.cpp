/*
 * Keeps downloaded and imported media as files under the resource root, with a list of entries in
 * memory that is written to a manifest beside them. A load must finish before downloads start.
 * From then on a download goes through a shared transfer, a temporary incoming file and a move to
 * its final name, and only then is it listed, trimmed against the size limit and saved. The list,
 * its byte total, the root epoch and the maps of running transfers and removals are shared by
 * these coroutines. The root can change during an await, so long operations remember the epoch and
 * compare it before they list anything.
 */
#include "services/content/content_cache_service.h"

#include "models/formats/export_names.h"
#include "platform/network/http_client.h"
#include "platform/preferences/preference_store.h"
#include "services/content/content_cache_folder.h"
#include "services/content/progress_throttle.h"
#include "services/content/resumable_download.h"
#include "services/resource_root/resource_contents.h"
#include "services/resource_root/resource_root.h"
#include "services/resource_root/resource_storage_state.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/files.h"
#include "utils/hash.h"
#include "utils/literals.h"
#include "utils/remote_url.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(logCache, "orvel.content.cache")

constexpr qint64 unpinnedCeiling = 2LL * 1024 * 1024 * 1024;
// The goal of the second pass of eviction, below the ceiling that triggers the first. It is a goal
// only: one fresh unpinned file above this size switches the second pass off.
constexpr qint64 unpinnedSecondTarget = 1LL * 1024 * 1024 * 1024;
// Downloads that run side by side in one group of a batch: seven missing addresses go as three,
// three and one.
constexpr int batchWidth = 3;

// Lower case with the dot, because importLocalFile compares them with a lower-cased suffix that it
// has put a dot before.
const QStringList audioExtensions{u".mp3"_s, u".m4a"_s, u".aac"_s, u".wav"_s, u".ogg"_s};

/// Waits for the headers unless the transfer is over; false, having ended it, when it is. The wipe
/// and `cancelTransfer` reach the wait and end it with `HttpError`: a server that keeps its headers
/// back would otherwise hold the root's write lease until the idle limit. Ends with `Cancelled`
/// once `owner` is gone, before `isCancelled` is asked again.
QCoro::Task<bool> awaitHeadersUnlessCancelled(const QObject* owner, HttpResponse& response,
                                              std::function<bool()> isCancelled) {
    if (!isCancelled()) {
        co_await guarded(owner, response.awaitHeaders());
    }
    // Asked again because the answer can change during the wait, and a response whose headers have
    // just come must not go on to its body then.
    if (isCancelled()) {
        response.cancel();
        co_return false;
    }
    co_return true;
}

} // namespace

// The state of one running download, shared by the coroutine that fetches, by callers who ask for
// the same address meanwhile, and by cancelTransfer. It is held by shared pointer, so a waiter
// keeps it alive after it has left the map of running transfers.
struct ContentCacheService::Transfer {
    Promise<std::optional<QString>> done;
    // Kept apart from the response because a cancel can come while no response is set. The fetch
    // reads it through its own cancel check.
    bool cancelled = false;
    /// While the answer is being read.
    HttpResponse* response = nullptr;
};

ContentCacheService::ContentCacheService(PreferenceStore& preferences, const AppFolders& folders,
                                         ResourceStorageState& storage, HttpClient& http,
                                         const Clock& clock)
    : _preferences(preferences), _folders(folders), _http(http), _clock(clock), _storage(storage) {}

ContentCacheService::~ContentCacheService() = default;

// The key of the entry list and the input of the file name's hash. An address that cannot be
// normalized is its own key, so every string has one, and calling this on a key from the list is
// how the lookups accept both forms.
QString ContentCacheService::canonicalUrl(const QString& url) {
    return normalizedRemoteHttpUrl(url).value_or(url);
}

// Takes the last dot of the last path segment, so "/a/Song.MP3" gives ".mp3" and "/a/pack.tar.gz"
// gives ".gz". A query plays no part, since only the path is read. The result is empty when there
// is no usable extension, and the file is then stored without one.
QString ContentCacheService::urlExtension(const QString& url) {
    const QUrl parsed(url);
    if (!parsed.isValid()) {
        return {};
    }
    // An encoded "/" or "\" separates segments as much as a plain one does.
    const QString path = parsed.path(QUrl::FullyDecoded).replace(u'\\', u'/');
    // Without any slash lastIndexOf gives -1, so the slice starts at 0 and takes the whole path.
    const QString segment = path.sliced(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = segment.lastIndexOf(u'.');
    // A segment such as "clip." ends in its dot and counts as having no extension.
    if (dot < 0 || dot == segment.size() - 1) {
        return {};
    }
    const QString extension = segment.sliced(dot).toLower();
    // The extension becomes part of a file name, so one that the sanitizer would alter is dropped
    // whole instead of being stored in a changed form.
    return sanitizeFilenameSegment(extension) == extension ? extension : QString();
}

QString ContentCacheService::cachedFilePath(const QString& cacheRoot, const QString& url,
                                            const QString& extension) {
    return QDir(cacheRoot).filePath(storedFilePath(url, extension));
}

// The path relative to the cache folder, as entries and the manifest hold it. The name is a hash
// of the canonical address, so two spellings of one address share a file if their extensions
// agree. The extension also chooses the subfolder.
QString ContentCacheService::storedFilePath(const QString& url, const QString& extension) {
    return cacheSubfolderFor(extension) + u'/' + sha256Hex(QStringView(canonicalUrl(url))) +
           extension;
}

// Plain joining is enough because the folder is kept with a trailing slash and stored paths are
// relative. It gives a meaningful path only after a load has set the folder.
QString ContentCacheService::absolutePath(const QString& stored) const {
    return _cacheFolder + stored;
}

// Turns a listed entry into one for use outside the list: with an absolute path, and with the key
// as its address even if the record holds another. The result must not be put back into the list,
// which keeps relative paths.
CacheEntry ContentCacheService::located(const QString& key, const CacheEntry& stored) const {
    CacheEntry entry = stored;
    entry.url = key;
    entry.localPath = absolutePath(stored.localPath);
    return entry;
}

// Loads the cache once however many callers ask: the first does the work and the others wait on
// its promise, and get its error if it fails. A later call after an ordinary failure tries again.
QCoro::Task<> ContentCacheService::initialize() {
    if (_initialized) {
        co_return;
    }
    if (_initializing) {
        co_await guarded(this, _initializing->task());
        co_return;
    }
    // This local copy shares its state with the member, so the waiters can still be told after the
    // cache itself is gone.
    const Promise<> running;
    _initializing = running;
    try {
        co_await guarded(this, loadWithEpochRetry());
    } catch (const Cancelled&) {
        // The cache is gone: only the waiters, who share the promise, may still be told.
        running.reject(std::current_exception());
        throw;
    } catch (...) {
        running.reject(std::current_exception());
        // Cleared so that the next call starts a new load rather than waiting on the failed one.
        _initializing.reset();
        throw;
    }
    running.resolve();
    _initializing.reset();
}

// Reads the manifest of the current root and starts over if the root changed meanwhile. If the
// epoch is 4 at the start and 5 after the read, what was loaded belongs to the old root and is
// dropped, and the next round asks for the root again.
QCoro::Task<> ContentCacheService::loadWithEpochRetry() {
    while (!_initialized) {
        // Taken before the root is read, so that a change at any later await shows as a different
        // epoch.
        const int epoch = _rootEpoch;
        const QString root = orvelResourceRootDirectory(_preferences, _folders);
        if (!co_await guarded(this, ensureResourceRootForWrite(root, _preferences))) {
            throw ContentCacheError("Resource root is not available for cache writes");
        }
        const QString cacheRoot = QDir(root).filePath(contentCacheFolder.toString());
        const QString manifestPath = QDir(cacheRoot).filePath(contentCacheManifestName.toString());
        LoadedCacheManifest loaded =
            co_await guarded(this, offThreadInBackground([cacheRoot, manifestPath] {
                                 return loadCacheFolder(cacheRoot, manifestPath);
                             }));
        if (epoch != _rootEpoch) {
            replaceEntries({});
            continue;
        }
        // The paths and the entries are set together with no await in between, so nobody sees the
        // entries of one root beside the folder of another.
        _cacheRoot = cacheRoot;
        _cacheFolder = QDir::cleanPath(cacheRoot) + u'/';
        _manifestPath = manifestPath;
        replaceEntries(std::move(loaded.entries));
        _initialized = true;
        // Only after the cache counts as initialized, because the writer does nothing before that.
        if (loaded.needsSave) {
            saveManifest();
        }
    }
}

// Moves the cache to the new root by emptying the list and loading again. Raising the epoch comes
// first: it is what makes running loads, downloads and imports drop results meant for the old
// root.
QCoro::Task<> ContentCacheService::onResourceStorageRootChanged() {
    if (_storage.wipeStarted()) {
        co_return;
    }
    ++_rootEpoch;
    if (_initialized) {
        _initialized = false;
        replaceEntries({});
        // A load can have filled the list and not yet have cleared its promise. Calling initialize
        // then would only wait for that old load and return with nothing loaded, so its end is
        // awaited first.
        if (_initializing) {
            try {
                co_await guarded(this, _initializing->task());
            } catch (const std::exception&) {
                // The load that was running says nothing of the one that follows.
            }
        }
        // Another caller may have completed the new load during the wait.
        if (!_initialized) {
            co_await guarded(this, initialize());
        }
        emit changed();
        co_return;
    }
    // A load already under way notices the new epoch and begins again by itself, so one is started
    // here only when none runs.
    if (!_initializing) {
        co_await guarded(this, initialize());
        emit changed();
    }
}

// Answers from the list alone, without asking whether the file still exists, as localPath does.
std::optional<CacheEntry> ContentCacheService::entry(const QString& url) const {
    const QString key = canonicalUrl(url);
    const CacheEntry* found = _entries.find(key);
    return found ? std::make_optional(located(key, *found)) : std::nullopt;
}

bool ContentCacheService::isCached(const QString& url) const {
    return localPath(url).has_value();
}

// An entry whose file has vanished counts as not cached but stays listed. The next download or
// import of the address then replaces it through putEntry.
std::optional<QString> ContentCacheService::localPath(const QString& url) const {
    const CacheEntry* found = _entries.find(canonicalUrl(url));
    if (!found) {
        return std::nullopt;
    }
    QString path = absolutePath(found->localPath);
    return QFileInfo::exists(path) ? std::make_optional(std::move(path)) : std::nullopt;
}

// An empty list gives false, where all_of alone would give true.
bool ContentCacheService::allCached(const QStringList& urls) const {
    return !urls.isEmpty() && std::all_of(urls.cbegin(), urls.cend(),
                                          [this](const QString& url) { return isCached(url); });
}

// Counts each canonical address once, so two spellings of one 5 MB file add 5 MB and not 10. The
// sizes are those recorded in the list, and entries without a file add nothing.
qint64 ContentCacheService::cachedBytesFor(const QStringList& urls) const {
    QSet<QString> counted;
    qint64 bytes = 0;
    for (const QString& url : urls) {
        const QString key = canonicalUrl(url);
        if (counted.contains(key)) {
            continue;
        }
        counted.insert(key);
        if (const CacheEntry* found = _entries.find(key);
            found && QFileInfo::exists(absolutePath(found->localPath))) {
            bytes += found->sizeBytes;
        }
    }
    return bytes;
}

QCoro::Task<std::optional<QString>> ContentCacheService::downloadUrl(QString url,
                                                                     MediaDownloadOptions options) {
    if (url.isEmpty() || !_initialized) {
        co_return std::nullopt;
    }
    // A move of the root reloads the cache for the new one before this returns.
    const ResourceRootWrite writing = co_await guarded(this, _storage.beginRootWrite());
    // The wait may have spanned a root change, and its reload need not have succeeded.
    if (!_initialized) {
        co_return std::nullopt;
    }
    const QString key = canonicalUrl(url);
    co_await guarded(this, awaitRemovalOf(key));
    // From here to the insertion into the running transfers nothing is awaited unless the function
    // returns, so two callers cannot both start a transfer of one address.
    if (auto path = localPath(key)) {
        co_return path;
    }
    // A later caller joins the running transfer and gets its result, so the options of the first
    // caller are the ones that apply.
    if (const auto running = _inFlight.value(key)) {
        co_return co_await guarded(this, running->done.task());
    }
    const auto transfer = std::make_shared<Transfer>();
    _inFlight.insert(key, transfer);
    std::optional<QString> result;
    try {
        result = co_await guarded(
            this, runDownload(key, storedFilePath(key, urlExtension(key)), std::move(options)));
    } catch (...) {
        // Only the cache's going ends a transfer so: those who wait on it learn of it too.
        transfer->done.reject(std::current_exception());
        throw;
    }
    // Taken out before the waiters are told, so one that asks again at once finds either the
    // cached file or room for a new transfer, not the one that has ended.
    _inFlight.remove(key);
    transfer->done.resolve(result);
    co_return result;
}

// Turns ordinary failures into an empty result and clears away the incoming file. Anything that is
// not a std::exception passes through to downloadUrl, which hands it on to the waiters.
QCoro::Task<std::optional<QString>> ContentCacheService::runDownload(QString url, QString stored,
                                                                     MediaDownloadOptions options) {
    const QString incoming = incomingPathOf(absolutePath(stored));
    try {
        co_return co_await guarded(this, fetch(url, stored, incoming, std::move(options)));
    } catch (const std::exception& error) {
        qCInfo(logCache) << "A media download failed:" << error.what();
    }
    // Only a whole copy ever takes the cached name, and one there may be an import's.
    co_await guarded(this, offThread([incoming] { QFile::remove(incoming); }));
    co_return std::nullopt;
}

// Downloads into the incoming file, moves it to its final name and lists it. An empty result means
// that nothing was listed; errors are left to runDownload.
QCoro::Task<std::optional<QString>> ContentCacheService::fetch(QString url, QString stored,
                                                               QString incoming,
                                                               MediaDownloadOptions options) {
    const int epoch = _rootEpoch;
    const QString path = absolutePath(stored);
    const std::shared_ptr<Transfer> transfer = _inFlight.value(url);
    const std::unique_ptr<HttpResponse> response =
        _http.start({.url = QUrl(url), .idleTimeout = contentIdleTimeout});
    // The wipe empties the root: what the transfer wrote from then on would outlive it.
    const auto isCancelled = [this, &options, transfer] {
        return _storage.wipeStarted() || (transfer && transfer->cancelled) ||
               (options.isCancelled && options.isCancelled());
    };
    if (transfer) {
        transfer->response = response.get();
    }
    // Declared after the response, so it runs before the response is destroyed: neither the wipe
    // signal nor cancelTransfer can then reach a response that no longer exists.
    const auto forget =
        qScopeGuard([transfer, wipe = connect(&_storage, &ResourceStorageState::wipeStarting, this,
                                              [&response] { response->cancel(); })] {
            disconnect(wipe);
            if (transfer) {
                transfer->response = nullptr;
            }
        });
    if (!co_await awaitHeadersUnlessCancelled(this, *response, isCancelled)) {
        co_return std::nullopt;
    }
    // Only a 200 carries the whole file. The body of an error page or a partial answer would
    // otherwise be cached as the media.
    if (response->status() != 200) {
        co_await guarded(this, response->drain());
        co_return std::nullopt;
    }
    const bool pin = options.pin;
    const std::optional<qint64> length =
        co_await receiveBody(*response, incoming, isCancelled, std::move(options));
    const auto overtaken = [this, epoch] {
        return epoch != _rootEpoch || !_initialized || _storage.wipeStarted();
    };
    // An empty answer holds no media: cached, it would stand for the file until it is removed.
    if (!length || *length == 0 || overtaken()) {
        co_await guarded(this, offThread([incoming] { QFile::remove(incoming); }));
        co_return std::nullopt;
    }
    co_await guarded(this, offThread([incoming, path] { moveIntoCache(incoming, path); }));
    // Checked a second time because the root can change while the file is being moved. No await
    // follows before putEntry, so a listed entry belongs to the root that is current.
    if (overtaken()) {
        // The copy went into a root that is no longer the cache's, so the address is not cached.
        co_await guarded(this, offThread([path] { QFile::remove(path); }));
        co_return std::nullopt;
    }
    const Timestamp now = _clock.now();
    putEntry({.url = url,
              .localPath = stored,
              .sizeBytes = *length,
              .cachedAt = now,
              .lastAccessedAt = now,
              .pinned = pin});
    // The new entry is listed first so that its size counts towards the limit, and the save
    // afterwards covers both the addition and what was evicted.
    co_await guarded(this, enforceUnpinnedLimit(url));
    saveManifest();
    emit changed();
    co_return path;
}

QCoro::Task<std::optional<qint64>> ContentCacheService::receiveBody(HttpResponse& response,
                                                                    QString incoming,
                                                                    std::function<bool()> stop,
                                                                    MediaDownloadOptions options) {
    // Progress callbacks get -1 as the total when the server names no length.
    const qint64 total = response.contentLength().value_or(-1);
    ProgressThrottle progress(options.onProgress);
    const auto file = std::make_shared<CacheFile>(incoming);
    co_await guarded(this, offThread([file] { file->open(); }));
    qint64 received = 0;
    bool stopped = false;
    // The limit is checked before a chunk is written: with a limit of 100 and 90 received, a chunk
    // of 10 is taken and one of 20 stops the transfer.
    while (const auto chunk = co_await guarded(this, response.readChunk())) {
        // A server that sends no length could otherwise fill the disk.
        if (stop() || received + chunk->size() > options.maxBytes) {
            stopped = true;
            response.cancel();
            break;
        }
        // Each write is awaited before the next chunk is read, which keeps the chunks in order and
        // holds only one of them here at a time.
        co_await guarded(this, offThread([file, bytes = *chunk] { file->append(bytes); }));
        received += chunk->size();
        progress(received, total);
    }
    // The file is closed after a stop as well, since fetch goes on to delete it.
    const qint64 length = co_await guarded(this, offThread([file] { return file->close(); }));
    progress.finish();
    co_return stopped ? std::nullopt : std::optional(length);
}

QCoro::Task<> ContentCacheService::enforceUnpinnedLimit(QString freshUrl) {
    qint64 unpinned = 0;
    for (const auto& [key, cached] : _entries) {
        if (!cached.pinned) {
            unpinned += cached.sizeBytes;
        }
    }
    if (unpinned > unpinnedCeiling) {
        unpinned = co_await guarded(this, evict(unpinned, unpinnedCeiling, std::nullopt, false));
    }
    if (unpinned > unpinnedSecondTarget) {
        const CacheEntry* fresh = _entries.find(freshUrl);
        // A fresh file of 1.5 GiB alone exceeds the second target, so evicting all the others
        // could not reach it and would only empty the cache.
        if (!(fresh && !fresh->pinned && fresh->sizeBytes > unpinnedSecondTarget)) {
            co_await guarded(this, evict(unpinned, unpinnedSecondTarget, freshUrl, true));
        }
    }
}

// Offers the least recently used candidates first and returns the unpinned bytes that remain. The
// total must be the sum over all unpinned entries, including those that are passed over here.
QCoro::Task<qint64> ContentCacheService::evict(qint64 total, qint64 target,
                                               std::optional<QString> protectedUrl,
                                               bool secondPass) {
    if (total <= target) {
        co_return total;
    }
    std::vector<CacheEntry> candidates;
    qint64 candidateBytes = 0;
    for (const auto& [key, cached] : _entries) {
        if (cached.pinned || key == protectedUrl ||
            (secondPass && cached.sizeBytes > unpinnedCeiling)) {
            continue;
        }
        candidates.push_back(located(key, cached));
        candidateBytes += cached.sizeBytes;
    }
    // Gives up when even removing every candidate would miss the target. With a 3 GiB entry that
    // the second pass leaves out and 0.5 GiB of candidates, 3.5 less 0.5 is 3, still above 1, so
    // nothing is deleted.
    if (secondPass && total - candidateBytes > target) {
        co_return total;
    }
    std::stable_sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
        return a.lastAccessedAt < b.lastAccessedAt;
    });
    const auto [removed, remaining] = co_await guarded(
        this, offThreadInBackground([candidates = std::move(candidates), total, target] {
            return deleteUntilWithin(candidates, total, target);
        }));
    // Only what was reported as removed leaves the list, so a file that could not be deleted stays
    // listed.
    dropEntries(removed);
    co_return remaining;
}

QCoro::Task<BatchDownloadResult>
ContentCacheService::downloadUrls(QStringList urls, std::function<bool()> isCancelled,
                                  std::function<void(int, int)> onProgress) {
    BatchDownloadResult result{.total = int(urls.size())};
    if (urls.isEmpty()) {
        co_return result;
    }
    QStringList pending;
    // The files present are counted up front, so progress starts from them: with 4 of 10 cached,
    // the first call reports 5 of 10.
    for (const QString& url : urls) {
        if (isCached(url)) {
            ++result.alreadyCached;
        } else {
            pending.append(url);
        }
    }
    int reported = result.alreadyCached;
    for (qsizetype first = 0; first < pending.size(); first += batchWidth) {
        // A move of the content asked for meanwhile begins between two groups.
        co_await guarded(this, _storage.letWaitingMigrationBegin());
        // Asked only between groups. Addresses not reached after a cancel count as neither
        // downloaded nor failed, so the counts can add up to less than the total.
        if (isCancelled && isCancelled()) {
            break;
        }
        std::vector<QCoro::Task<std::optional<QString>>> group;
        for (qsizetype index = first; index < std::min(first + batchWidth, pending.size());
             ++index) {
            // A task begins to run when it is created, so filling the group starts its downloads
            // side by side, and the loop below only collects their results in order. Batch
            // downloads are pinned and so exempt from eviction.
            group.push_back(downloadUrl(pending[index], {.pin = true}));
        }
        std::vector<std::optional<QString>> paths;
        paths.reserve(group.size());
        for (auto& download : group) {
            paths.push_back(co_await guarded(this, std::move(download)));
        }
        for (const auto& path : paths) {
            if (path) {
                ++result.downloaded;
                result.bytesDownloaded += std::max<qint64>(0, QFileInfo(*path).size());
            } else {
                ++result.failed;
            }
            if (onProgress) {
                onProgress(++reported, result.total);
            }
        }
    }
    co_return result;
}

// Sets the flag for the checks between steps and cancels the response to end a wait in progress.
// The transfer is shared, so this affects every caller waiting for the address.
void ContentCacheService::cancelTransfer(const QString& url) {
    if (const auto transfer = _inFlight.value(canonicalUrl(url))) {
        transfer->cancelled = true;
        if (transfer->response) {
            transfer->response->cancel();
        }
    }
}

// Renews the time that eviction sorts by. It does nothing for an address whose file is missing.
void ContentCacheService::markUsed(const QString& url) {
    if (url.isEmpty() || !_initialized) {
        return;
    }
    const QString key = canonicalUrl(url);
    if (!isCached(key)) {
        return;
    }
    // The check above found the entry and nothing is awaited since, so the pointer is not null.
    CacheEntry used = *_entries.find(key);
    // Stored under its key, whatever address its record holds.
    used.url = key;
    used.lastAccessedAt = _clock.now();
    putEntry(used);
    saveManifest();
}

// Copies a local file in as the cached copy of an address, and returns true without copying if
// there is one already. The entry is pinned, so it does not count towards the eviction limit.
QCoro::Task<bool> ContentCacheService::importLocalFile(QString url, QString path) {
    if (url.isEmpty()) {
        co_return false;
    }
    const QString key = canonicalUrl(url);
    if (!_initialized) {
        co_await guarded(this, initialize());
    }
    co_await guarded(this, awaitRemovalOf(key));
    if (isCached(key)) {
        co_return true;
    }
    const QString ownExtension = u'.' + QFileInfo(path).suffix().toLower();
    // A known audio suffix of the file wins over the address: "take.WAV" for an address ending in
    // ".mp3" is stored as ".wav". Any other suffix, or none, falls back to the address's
    // extension.
    const QString extension =
        audioExtensions.contains(ownExtension) ? ownExtension : urlExtension(key);
    const QString stored = storedFilePath(key, extension);
    const QString target = absolutePath(stored);
    // Remembered before the copy, so that a root change during it is noticed before the entry is
    // listed.
    const int epoch = _rootEpoch;
    std::optional<qint64> length;
    try {
        length = co_await guarded(
            this, offThreadInBackground([path, target] { return copyIntoCache(path, target); }));
    } catch (const std::exception& error) {
        qCInfo(logCache) << "A file could not be copied into the cache:" << error.what();
        co_return false;
    }
    if (!length) {
        co_return false;
    }
    if (epoch != _rootEpoch || !_initialized) {
        // The copy went into a root that is no longer the cache's, so the address is not cached.
        co_await guarded(this, offThread([target] { QFile::remove(target); }));
        co_return false;
    }
    const Timestamp now = _clock.now();
    putEntry({.url = key,
              .localPath = stored,
              .sizeBytes = *length,
              .cachedAt = now,
              .lastAccessedAt = now,
              .pinned = true});
    saveManifest();
    emit changed();
    co_return true;
}

QCoro::Task<CacheRemoval> ContentCacheService::removeUrls(QStringList urls) {
    // A file deleted from a root that a move is copying would come back in the new one, whose
    // entries are then those that go.
    const ResourceRootWrite writing = co_await guarded(this, _storage.beginRootWrite());
    QStringList keys;
    for (const QString& url : urls) {
        keys.append(canonicalUrl(url));
    }
    co_return co_await guarded(this, removeKeys(std::move(keys)));
}

// Removes each entry whose key is not in the set to keep. The set is compared as it stands, so it
// must hold canonical addresses.
QCoro::Task<CacheRemoval> ContentCacheService::reclaimUnreferenced(QSet<QString> keep,
                                                                   bool allowEmpty) {
    // An empty set would select the entire cache, so the caller has to allow that explicitly.
    if (keep.isEmpty() && !allowEmpty) {
        co_return CacheRemoval{};
    }
    const ResourceRootWrite writing = co_await guarded(this, _storage.beginRootWrite());
    QStringList keys;
    for (const auto& [key, cached] : _entries) {
        if (!keep.contains(key)) {
            keys.append(key);
        }
    }
    if (keys.isEmpty()) {
        co_return CacheRemoval{};
    }
    co_return co_await guarded(this, removeKeys(std::move(keys)));
}

// Marks the keys as being removed, deletes their files and lifts the marks. For A, A and B, with B
// already being removed by another call, the targets are A and B but only A is claimed, so this
// call does not lift the other's mark on B.
QCoro::Task<CacheRemoval> ContentCacheService::removeKeys(QStringList keys) {
    // An entry stays listed until its file is gone: an import or a download of its address
    // meanwhile waits for the end, or it would take the file about to go as its copy.
    const Promise<> ended;
    QStringList claimed;
    std::vector<CacheEntry> targets;
    QSet<QString> seen;
    for (const QString& key : keys) {
        if (const CacheEntry* found = _entries.find(key); found && !seen.contains(key)) {
            seen.insert(key);
            targets.push_back(located(key, *found));
            if (!_removing.contains(key)) {
                _removing.insert(key, ended);
                claimed.append(key);
            }
        }
    }
    const auto release = [this, claimed, ended] {
        // The marks go before the promise resolves, or a waiter that resumes would still find its
        // key marked.
        for (const QString& key : claimed) {
            _removing.remove(key);
        }
        ended.resolve();
    };
    co_return co_await withCleanup<std::exception>(guarded(this, deleteEntries(std::move(targets))),
                                                   release);
}

QCoro::Task<CacheRemoval> ContentCacheService::deleteEntries(std::vector<CacheEntry> targets) {
    // The one who asked for the removal waits for its message: no backup or export may hold it up.
    const auto [removal, gone] = co_await guarded(
        this,
        offThreadPromptly([targets = std::move(targets)] { return deleteCachedFiles(targets); }));
    // With no file removed the list is unchanged, so there is nothing to save or announce.
    if (removal.removed == 0) {
        co_return CacheRemoval{.undeletable = removal.undeletable};
    }
    dropEntries(gone);
    saveManifest();
    emit changed();
    co_return removal;
}

QCoro::Task<> ContentCacheService::awaitRemovalOf(QString key) {
    // A loop, because another removal can claim the key between the end of one and the moment this
    // waiter resumes.
    while (_removing.contains(key)) {
        co_await guarded(this, _removing.value(key).task());
    }
}

QCoro::Task<int> ContentCacheService::clearAll() {
    const ResourceRootWrite writing = co_await guarded(this, _storage.beginRootWrite());
    const CacheRemoval removal = co_await guarded(this, removeKeys(_entries.keys()));
    // When something was removed, deleteEntries has already saved and announced it. Otherwise both
    // happen here, so a clear always leads to a save request and a signal.
    if (removal.removed == 0) {
        saveManifest();
        emit changed();
    }
    co_return removal.undeletable;
}

// Keeps the byte total in step with the list: with a total of 100, replacing an entry of 30 by one
// of 50 gives 120. The entry's address must be the canonical key and its path the stored relative
// one.
void ContentCacheService::putEntry(const CacheEntry& entry) {
    if (const CacheEntry* old = _entries.find(entry.url)) {
        _totalBytes -= old->sizeBytes;
    }
    _entries.insert(entry.url, entry);
    _totalBytes += entry.sizeBytes;
}

void ContentCacheService::dropEntries(const QSet<QString>& keys) {
    if (keys.isEmpty()) {
        return;
    }
    _entries.removeIf([this, &keys](const QString& key, const CacheEntry& cached) {
        if (!keys.contains(key)) {
            return false;
        }
        _totalBytes -= cached.sizeBytes;
        return true;
    });
}

void ContentCacheService::replaceEntries(CacheManifest entries) {
    _entries = std::move(entries);
    _totalBytes = 0;
    for (const auto& [key, cached] : _entries) {
        _totalBytes += cached.sizeBytes;
    }
}

// Asks for a write and returns at once. A running writer picks up the flag, so there is one writer
// at a time and writes cannot overtake each other.
void ContentCacheService::saveManifest() {
    _manifestDirty = true;
    if (!_manifestWrite) {
        // Set before the launch because the writer copies this promise as its first step.
        _manifestWrite.emplace();
        launch(writeManifestWhileDirty());
    }
}

QCoro::Task<> ContentCacheService::writeManifestWhileDirty() {
    const Promise<> writing = *_manifestWrite;
    // The changes of one turn of the event loop, such as a batch's results, make one write.
    co_await guarded(this, delay(std::chrono::milliseconds(0)));
    // Until a load completes, the entries in memory are not those of any root's manifest: a root
    // change empties them, and writing them then would wipe the manifest that the load reads.
    while (_manifestDirty && _initialized && !_manifestPath.isEmpty()) {
        // Cleared before the entries are copied: a change made during the write sets it again and
        // brings another round, where clearing it afterwards would lose that change.
        _manifestDirty = false;
        _manifestStored = co_await guarded(
            this, offThread([entries = _entries, manifestPath = _manifestPath] {
                try {
                    requireRootOfCache(QFileInfo(manifestPath).path());
                    replaceContentCacheManifest(serializeStoredContentCacheManifest(entries),
                                                manifestPath);
                    return true;
                } catch (const std::exception& error) {
                    // The manifest in memory holds; the next save writes it whole.
                    qCWarning(logCache) << "The manifest was not saved:" << error.what();
                    return false;
                }
            }));
    }
    // A request left over when no cache is loaded is dropped here, as the entries it was meant for
    // are gone.
    _manifestDirty = false;
    // Reset before resolving, so that flushManifest, when resumed, sees either no writer or a
    // newer one.
    _manifestWrite.reset();
    writing.resolve();
}

QCoro::Task<bool> ContentCacheService::flushManifest() {
    // A write that failed is made again: nothing else may ask for one.
    if (!_manifestStored) {
        saveManifest();
    }
    // A new write can begin before this resumes, so it waits until none is left. If no cache is
    // loaded the writer ends without writing, and the result of the last attempt is returned.
    while (_manifestWrite) {
        co_await guarded(this, _manifestWrite->task());
    }
    co_return _manifestStored;
}

// Runs the blocking merge on a background thread; the roots are copied into the work, and a
// failure of the merge reaches whoever awaits this.
QCoro::Task<> mergeContentCacheManifestsOfMove(QString destinationRoot, QString sourceRoot) {
    co_await offThreadInBackground([destinationRoot, sourceRoot] {
        mergeResourceContentCacheManifests(destinationRoot, sourceRoot);
    });
}

} // namespace orvel
