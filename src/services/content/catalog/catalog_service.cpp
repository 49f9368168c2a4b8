/*
 * Keeps the catalogue of content bundles together with ledgers of what is installed, dismissed and
 * seen. `initialize` loads the stored ledgers and the cached catalogue, drops installed entries
 * whose folders are gone, and adopts bundles found on the disk. `refresh` fetches a newer
 * catalogue, puts it in memory and then saves an encrypted copy. Both loading and refreshing
 * rebuild `_visibleEntries`, which the count of new entries and the seen ledger work on. Reading,
 * fetching and saving the catalogue may fail without losing the one already in memory.
 */
#include "services/content/catalog/catalog_service.h"

#include "models/content/catalog_rules.h"
#include "platform/network/http_client.h"
#include "platform/preferences/preference_store.h"
#include "providers/packaged_data/sensitive_asset_service.h"
#include "services/content/catalog/catalog_copy_memo.h"
#include "services/content/catalog/catalog_ledger.h"
#include "services/content/install/bundle_adoption.h"
#include "services/content/install/content_bundle_layout.h"
#include "services/resource_root/resource_contents.h"
#include "services/resource_root/resource_root.h"
#include "services/resource_root/resource_storage_state.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/json.h"
#include "utils/json_codec.h"
#include "utils/literals.h"
#include "utils/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimer>
#include <QUrl>

#include <tuple>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(logCatalog, "orvel.content.catalog")

const QString installedKey = u"catalog_installed_bundles"_s;
const QString dismissedKey = u"catalog_dismissed_bundles"_s;
// Holds a JSON list of entry signatures, unlike the two ledgers above, which are objects from id
// to version.
const QString seenKey = u"seen_catalog_entries"_s;
const QString dismissedUpdateKey = u"dismissed_app_update_version"_s;

const QString cacheName = u"catalog_cache.enc"_s;
// Where earlier versions staged their copy before renaming it into place.
const QString stagedCacheName = u"catalog_cache.enc.tmp"_s;
const QString legacyCacheName = u"catalog_cache.json"_s;
// The packaged catalogue, used when no copy on the disk gave one and none is in memory.
const QString snapshotName = u"assets/catalog.json"_s;

/// A catalogue is a list of a few thousand entries; anything far larger is not one.
constexpr qint64 maxCatalogBytes = 64LL * 1024 * 1024;

// A preference that cannot be read counts as absent, so loading goes on with defaults.
std::optional<QString> storedText(const PreferenceStore& preferences, const QString& key) {
    try {
        return preferences.getString(key);
    } catch (const PreferenceException&) {
        return std::nullopt;
    }
}

/// A ledger from its preference. A damaged one reads as empty: adoption fills it again from the
/// disk, and nothing of the catalogue may keep the application from starting.
QHash<QString, QString> readLedger(const PreferenceStore& preferences, const QString& key) {
    const auto text = storedText(preferences, key);
    if (!text) {
        return {};
    }
    auto ledger = parseCatalogLedger(*text);
    if (!ledger) {
        qCWarning(logCatalog) << "A damaged ledger reads as empty:" << key;
    }
    return std::move(ledger).value_or(QHash<QString, QString>());
}

Catalog catalogFromText(const QString& text) {
    return Catalog::fromJson(parseJson(text, mostOutsideJsonValues));
}

/// A catalogue's text and what it lists, from its bytes; none when they are no UTF-8. Throws when
/// the text is no catalogue. Thousands of entries take many frames: called off the window's thread.
std::optional<std::pair<QString, Catalog>> catalogFromBytes(const QByteArray& bytes) {
    auto text = decodeUtf8(bytes);
    if (!text) {
        return std::nullopt;
    }
    // The text goes along with the parsed catalogue, so that callers can encrypt and save just
    // what they read.
    return std::pair(*text, catalogFromText(*text));
}

// Several catalogues of one install may save at once, so each writes a replacement of its own:
// through one shared staging name, the second would find it gone and drop the first's copy.
void writeCacheBytes(const QString& root, const QByteArray& bytes) {
    writeFileDurably(QDir(root).filePath(cacheName), bytes);
}

QString downloadsFolderUnder(const QString& root) {
    return QDir(root).filePath(catalogDownloadsFolder.toString());
}

// Only these failures set `_lastRefreshWasNetworkFailure` from an `HttpError`; any other one
// leaves it false.
bool isNetworkFailure(HttpFailure failure) {
    return failure == HttpFailure::timeout || failure == HttpFailure::noConnection;
}

} // namespace

CatalogService::CatalogService(CatalogServiceDependencies dependencies)
    : _dependencies(std::move(dependencies)) {}

CatalogService::~CatalogService() = default;

// Ties awaited work to this service and its storage through `guarded`. New awaits that use members
// afterwards belong in here too.
template <typename T>
QCoro::Task<T> CatalogService::whileInstalled(QCoro::Task<T> task) const {
    return guarded(this, &_dependencies.storage, std::move(task));
}

QCoro::Task<> CatalogService::initialize() {
    // The shell's start-up work and the catalogue badge both ask for it as the window opens: a
    // second run would read every bundle's manifest again beside the first.
    return runOnce(&CatalogService::_initialization, &CatalogService::settleWithDisk);
}

// `initialize` awaits this same step, so a caller that needs only the stored state can ask for it
// earlier or at the same time without a second reading.
QCoro::Task<> CatalogService::loadStoredState() {
    return runOnce(&CatalogService::_storedState, &CatalogService::readStoredState);
}

// Runs a step unless it is done, and lets callers that arrive meanwhile wait for the run in
// progress. They also get its failure. A step that failed is not marked done, so the next call
// tries again.
QCoro::Task<> CatalogService::runOnce(OnceStep CatalogService::* step,
                                      QCoro::Task<> (CatalogService::*work)()) {
    OnceStep& once = this->*step;
    if (once.done) {
        co_return;
    }
    if (once.running) {
        // A copy, because the first caller resets `once.running` when it ends, while this one may
        // still be waiting on it.
        const Promise<> running = *once.running;
        co_await whileInstalled(running.task());
        co_return;
    }
    const Promise<> done;
    // Set before the work starts, so that a call arriving during its first await finds it.
    once.running = done;
    try {
        co_await whileInstalled((this->*work)());
    } catch (const Cancelled&) {
        // Touches no member, unlike the branch below, since a cancellation may mean that this
        // service is gone.
        done.reject(Cancelled());
        throw;
    } catch (...) {
        // Cleared before the waiters hear of the failure, so that one which asks again at once
        // starts a new run.
        once.running.reset();
        done.reject(std::current_exception());
        throw;
    }
    // The state is settled before the promise, so that a waiter which resumes at once finds the
    // step done.
    once.done = true;
    once.running.reset();
    done.resolve();
}

// The order matters. The version comes first because the visible entries are filtered by it. The
// ledgers come before the catalogue because loading that may take a new seen baseline, which would
// replace a stored one not yet read.
QCoro::Task<> CatalogService::readStoredState() {
    loadClientVersion();
    loadInstalledBundles();
    co_await whileInstalled(loadCachedCatalog());
}

// Comparing with the disk needs the root and the visible entries that the stored state brings.
// Adoption comes last and enters what the disk holds, whether or not the catalogue lists it.
QCoro::Task<> CatalogService::settleWithDisk() {
    co_await whileInstalled(loadStoredState());
    reconcileInstalledAgainstDisk();
    co_await whileInstalled(adoptResourceContent(true));
}

// Does not go through `runOnce`, so each call reads the ledgers, the catalogue and the disk again.
// The running version is kept as it is.
QCoro::Task<> CatalogService::reloadLocalState() {
    loadInstalledBundles();
    co_await whileInstalled(loadCachedCatalog());
    reconcileInstalledAgainstDisk();
    co_await whileInstalled(adoptResourceContent(true));
}

QCoro::Task<> CatalogService::migrateLegacyPlaintextCacheIfNeeded() {
    try {
        if (const auto root = resolvedRoot()) {
            co_await whileInstalled(reconcileCaches(*root));
        }
    } catch (const std::exception& error) {
        qCInfo(logCatalog) << "The catalogue's copies were left as they are:" << error.what();
    }
}

void CatalogService::loadClientVersion() {
    try {
        _runningVersion =
            _dependencies.runningVersion ? trim(_dependencies.runningVersion()) : QString();
    } catch (const std::exception&) {
        // An empty version means unknown: `refresh` then tries to read it again, and
        // `availableAppUpdate` offers nothing.
        _runningVersion.clear();
    }
    rebuildVisibleEntries();
}

void CatalogService::loadInstalledBundles() {
    const PreferenceStore& preferences = _dependencies.preferences;
    _installed = readLedger(preferences, installedKey);
    _dismissed = readLedger(preferences, dismissedKey);
    ledgerChanged();
    // Without a readable seen ledger the baseline stays untaken, and `seedSeenBaselineIfNeeded`
    // makes one from the first catalogue that shows entries.
    _seen.clear();
    _seenBaselineTaken = false;
    if (const auto seen = storedText(preferences, seenKey)) {
        CatalogCopyMemo* memo = _dependencies.copyMemo;
        if (auto known = memo ? memo->findSeen(*seen) : std::nullopt) {
            _seen = std::move(*known);
            _seenBaselineTaken = true;
        } else {
            const auto json = tryParseJson(QStringView(*seen));
            const auto signatures = json ? tryDecodeJson<QStringList>(*json) : std::nullopt;
            // A stored empty list is a baseline as well; only a missing or unreadable one is not.
            if (signatures) {
                _seen = QSet<QString>(signatures->cbegin(), signatures->cend());
                _seenBaselineTaken = true;
                if (memo) {
                    memo->rememberSeen(*seen, _seen);
                }
            }
        }
    }
    _dismissedUpdate = storedText(preferences, dismissedUpdateKey).value_or(QString());
    _configuredRootSetting = storedText(preferences, resourceRootPathKey.toString());
}

// Resolved from the preferences on every call, so a changed root is noticed. Callers treat none as
// a reason to skip their disk work.
std::optional<QString> CatalogService::resolvedRoot() const {
    try {
        return orvelResourceRootDirectory(_dependencies.preferences, _dependencies.folders);
    } catch (const std::exception& error) {
        qCInfo(logCatalog) << "No resource root:" << error.what();
        return std::nullopt;
    }
}

QCoro::Task<> CatalogService::loadCachedCatalog() {
    try {
        if (const auto root = resolvedRoot()) {
            _resourceRootPath = root;
            co_await whileInstalled(reconcileCaches(*root));
        }
    } catch (const std::exception& error) {
        qCInfo(logCatalog) << "The cached catalogue was not read:" << error.what();
    }
    // Asks what is in memory, not what was just read: on a reload without a readable copy, the
    // catalogue held so far stays.
    if (!_catalog) {
        try {
            const QString text =
                co_await whileInstalled(_dependencies.packagedData.loadString(snapshotName));
            const Json json = parseJson(QStringView(text));
            // A snapshot marked as a placeholder is passed over, which leaves the catalogue empty
            // until a refresh succeeds.
            if (json.is_object() && jsonMember(json, "devPlaceholder") != Json(true)) {
                _catalog = Catalog::fromJson(json);
            }
        } catch (const std::exception& error) {
            qCInfo(logCatalog) << "No packaged catalogue:" << error.what();
        }
    }
    // Rebuilt before seeding, because the baseline is taken from the visible entries.
    rebuildVisibleEntries();
    seedSeenBaselineIfNeeded();
}

// Takes the first readable copy, the regular one before the staged one, and turns to the plain
// text copy only when neither can be read. `root` is passed by value because it is still needed
// after the awaits.
QCoro::Task<> CatalogService::reconcileCaches(QString root) {
    const QDir folder(root);
    for (const QString& name : {cacheName, stagedCacheName}) {
        std::optional<Catalog> read = co_await readCacheCopy(folder.filePath(name));
        if (!read) {
            continue;
        }
        _catalog = std::move(read);
        const bool fromStaged = name == stagedCacheName;
        // Tidies up after the choice. A staged copy that was used is moved into the regular place,
        // while one that was not needed is deleted. The plain text copy goes in both cases, since
        // an encrypted one was readable.
        co_await whileInstalled(offThread([folder, fromStaged] {
            try {
                if (fromStaged) {
                    renameDurably(folder.filePath(stagedCacheName), folder.filePath(cacheName));
                } else {
                    QFile::remove(folder.filePath(stagedCacheName));
                }
            } catch (const std::exception&) {
                // The copy in memory holds; the next save writes the file again.
            }
            QFile::remove(folder.filePath(legacyCacheName));
        }));
        co_return;
    }
    co_await migrateLegacyCache(root);
}

// None when the copy cannot be read, decrypted or parsed, so that the caller goes on to its next
// source instead of failing.
QCoro::Task<std::optional<Catalog>> CatalogService::readCacheCopy(QString path) {
    try {
        const auto bytes = co_await whileInstalled(
            offThread([path] { return tryReadFile(path, maxCatalogBytes); }));
        if (!bytes) {
            co_return std::nullopt;
        }
        CatalogCopyMemo* memo = _dependencies.copyMemo;
        // The encrypted bytes are the key, so a match saves both the decryption and the parsing.
        std::optional<Catalog> read = memo ? memo->find(*bytes) : std::nullopt;
        if (!read) {
            const QString text =
                co_await whileInstalled(SensitiveAssetService::decryptCacheBytes(*bytes));
            read = co_await whileInstalled(offThread([text] { return catalogFromText(text); }));
            // Remembered only after parsing succeeded, so that a damaged copy never gets into the
            // memo.
            if (memo) {
                memo->remember(*bytes, *read);
            }
        }
        co_return read;
    } catch (const std::exception& error) {
        qCInfo(logCatalog) << "An unreadable copy of the catalogue is skipped:"
                           << QFileInfo(path).fileName() << error.what();
        co_return std::nullopt;
    }
}

QCoro::Task<> CatalogService::migrateLegacyCache(QString root) {
    const QString legacy = QDir(root).filePath(legacyCacheName);
    const auto legacyBytes = co_await whileInstalled(
        offThread([legacy] { return tryReadFile(legacy, maxCatalogBytes); }));
    if (!legacyBytes) {
        co_return;
    }
    std::optional<std::pair<QString, Catalog>> legacyCopy;
    try {
        legacyCopy = co_await whileInstalled(
            offThread([bytes = *legacyBytes] { return catalogFromBytes(bytes); }));
    } catch (const std::exception&) {
        // An unreadable old copy is only removed.
    }
    // Reached both when the bytes are no UTF-8 and when the text is no catalogue.
    if (!legacyCopy) {
        co_await whileInstalled(offThread([legacy] { QFile::remove(legacy); }));
        co_return;
    }
    // Taken into memory first, so that the catalogue is usable even when the encrypted copy cannot
    // be written.
    _catalog = std::move(legacyCopy->second);
    try {
        const QByteArray encrypted = co_await whileInstalled(
            SensitiveAssetService::encryptStringForCache(legacyCopy->first));
        co_await whileInstalled(offThread([root, encrypted] { writeCacheBytes(root, encrypted); }));
    } catch (const std::exception& error) {
        qCInfo(logCatalog) << "The old copy stays until it can be encrypted:" << error.what();
        co_return;
    }
    // The plain text is deleted only after its encrypted replacement is on the disk. A failure
    // above returns earlier, and a later load tries again.
    co_await whileInstalled(offThread([legacy] { QFile::remove(legacy); }));
}

// True only when a fetched catalogue is now in use. Whether its copy could be saved does not
// change the answer.
QCoro::Task<bool> CatalogService::refresh() {
    _lastRefreshWasNetworkFailure = false;
    if (_runningVersion.isEmpty()) {
        loadClientVersion();
        // A version that is known only now can change which entries are visible, so views are told
        // even if the fetch below fails.
        if (!_runningVersion.isEmpty()) {
            emit changed();
        }
    }
    // Without a host there is nothing to ask, and this does not count as a network failure.
    if (_dependencies.catalogHost.isEmpty()) {
        co_return false;
    }
    const QUrl url(u"https://%1/catalog.json"_s.arg(_dependencies.catalogHost));
    QString text;
    Catalog catalog;
    try {
        const std::unique_ptr<HttpResponse> response = co_await whileInstalled(
            _dependencies.http.send({.url = url, .idleTimeout = _dependencies.idleTimeout}));
        if (response->status() != 200) {
            co_await whileInstalled(response->drain());
            co_return false;
        }
        // Refused before it is read: taking in a body that cannot be used only to drop it could
        // outlast the idle limit and pass for a lost connection.
        if (response->contentLength().value_or(0) > maxCatalogBytes) {
            response->cancel();
            qCInfo(logCatalog) << "The catalogue is larger than any that is read";
            co_return false;
        }
        // The limit applies again while reading, because a response without a declared length
        // counted as 0 above and passed.
        const QByteArray body = co_await whileInstalled(response->readAll(maxCatalogBytes));
        auto read = co_await whileInstalled(offThread([body] { return catalogFromBytes(body); }));
        if (!read) {
            co_return false;
        }
        text = std::move(read->first);
        catalog = std::move(read->second);
    } catch (const HttpError& error) {
        _lastRefreshWasNetworkFailure = isNetworkFailure(error.failure());
        qCInfo(logCatalog) << "The catalogue could not be fetched:" << error.what();
        co_return false;
    } catch (const TimeoutError&) {
        _lastRefreshWasNetworkFailure = true;
        co_return false;
    } catch (const std::exception& error) {
        qCInfo(logCatalog) << "The catalogue is not usable:" << error.what();
        co_return false;
    }
    // Replaced only once the whole body has been read and parsed, so every failure above leaves
    // the earlier catalogue in use.
    _catalog = std::move(catalog);
    rebuildVisibleEntries();
    seedSeenBaselineIfNeeded();
    co_await whileInstalled(saveCachedCatalog(text));
    emit changed();
    co_return true;
}

QCoro::Task<> CatalogService::saveCachedCatalog(QString text) {
    try {
        // Held until the end of the block, so that it spans the encryption and the file write. The
        // root is resolved only after it is granted, as it may have changed during the wait.
        const ResourceRootWrite writing =
            co_await whileInstalled(_dependencies.storage.beginRootWrite());
        const auto root = resolvedRoot();
        if (!root || !co_await whileInstalled(
                         ensureResourceRootForWrite(*root, _dependencies.preferences))) {
            co_return;
        }
        const QByteArray encrypted =
            co_await whileInstalled(SensitiveAssetService::encryptStringForCache(text));
        co_await whileInstalled(offThread([root = *root, encrypted] {
            writeCacheBytes(root, encrypted);
            // Comes after the write, which throws on failure, so the old copy is not removed
            // without a new one in place.
            QFile::remove(QDir(root).filePath(legacyCacheName));
        }));
    } catch (const std::exception& error) {
        qCInfo(logCatalog) << "The catalogue's copy was not replaced:" << error.what();
    }
}

void CatalogService::rebuildVisibleEntries() {
    if (!_catalog) {
        _visibleEntries.clear();
        return;
    }
    CatalogCopyMemo* memo = _dependencies.copyMemo;
    if (auto known = memo ? memo->findVisible(_catalog->bundles, _runningVersion) : std::nullopt) {
        _visibleEntries = std::move(*known);
        return;
    }
    _visibleEntries = visibleCatalogEntries(_catalog->bundles, _runningVersion);
    if (memo) {
        // The list is passed on as it is, not rebuilt, so that it shares storage with the
        // catalogue; `findVisible` matches on nothing less.
        memo->rememberVisible(_catalog->bundles, _runningVersion, _visibleEntries);
    }
}

// On a first start everything visible counts as seen. With 300 entries the count of new ones
// begins at 0, and an entry added later makes it 1. An empty list is not taken as a baseline, or
// the first real catalogue would count as new from end to end.
void CatalogService::seedSeenBaselineIfNeeded() {
    if (_seenBaselineTaken || _visibleEntries.isEmpty()) {
        return;
    }
    _seen.clear();
    for (const CatalogEntry& entry : _visibleEntries) {
        _seen.insert(entry.signature());
    }
    _seenBaselineTaken = true;
    saveSeen();
}

void CatalogService::saveSeen() {
    QStringList signatures(_seen.cbegin(), _seen.cend());
    // A set has no fixed order. Sorted, the same signatures give the same text, and that text is
    // what the memo compares.
    signatures.sort();
    _dependencies.preferences.setString(seenKey, toJsonText(encodeJson(signatures)));
}

void CatalogService::markCatalogSeen() {
    const qsizetype before = _seen.size();
    for (const CatalogEntry& entry : _visibleEntries) {
        _seen.insert(entry.signature());
    }
    // The ledger only grows: a mark that adds nothing need not write thousands of signatures.
    if (std::exchange(_seenBaselineTaken, true) && _seen.size() == before) {
        // Reached only when a baseline stood before this call: the exchange hands back the old
        // flag, so a first mark is saved even if it adds nothing.
        return;
    }
    saveSeen();
}

void CatalogService::saveBundleState() {
    // Writing now could put ledgers back into preferences that are being wiped.
    if (_dependencies.storage.wipeStarted()) {
        return;
    }
    _dependencies.preferences.setString(installedKey, catalogLedgerText(_installed));
    _dependencies.preferences.setString(dismissedKey, catalogLedgerText(_dismissed));
}

// True only for a root that was configured and cannot be reached now. The setting is the one
// `loadInstalledBundles` last read, while its reachability is checked on each call.
bool CatalogService::configuredRootUnreachable() const {
    if (!_configuredRootSetting) {
        return false;
    }
    const auto configured = configuredResourceRootPath(*_configuredRootSetting);
    return configured && !resourceRootIsReachable(*configured);
}

// False while no root is known, so nothing is called missing before the first load has found one.
bool CatalogService::bundleDirectoryMissing(const CatalogEntry& entry) const {
    return _resourceRootPath && _bundleFolders.isMissing(*_resourceRootPath, entry);
}

// Not a plain query: an entry whose folder is gone is dropped from the installed ledger on the
// way.
BundleStatus CatalogService::statusOf(const CatalogEntry& entry) {
    const auto installed = _installed.constFind(entry.id);
    if (installed == _installed.cend()) {
        return BundleStatus::available;
    }
    if (!bundleDirectoryMissing(entry)) {
        // Versions are compared for equality, not order. With "3" installed, an entry of "4" reads
        // as an update, and so would one of "2".
        return *installed == entry.version ? BundleStatus::installed
                                           : BundleStatus::updateAvailable;
    }
    // A folder missing on an unplugged drive is not a removed bundle.
    if (!configuredRootUnreachable()) {
        scheduleDropStaleInstalled(entry.id);
    }
    return BundleStatus::available;
}

void CatalogService::scheduleDropStaleInstalled(const QString& id) {
    // Removed from memory at once, so that the next question about this id already answers
    // available. Repeated calls find nothing to remove and arm nothing.
    if (_installed.remove(id) > 0) {
        ledgerChanged();
        armDropPersist();
    }
}

void CatalogService::armDropPersist() {
    // Many drops in one pass share one save and one signal: the first arms the timer, and the
    // others only set the flag.
    if (_dropPersistRunning) {
        _dropPersistAgain = true;
        return;
    }
    _dropPersistRunning = true;
    // Later, so that a status asked for while a view is being built changes nothing it shows.
    QTimer::singleShot(0, this, [this] {
        // Whatever was dropped since the timer was armed has already left `_installed`, so this
        // save covers it and the flag can be cleared.
        _dropPersistAgain = false;
        saveBundleState();
        // Cleared before the signal, so that a listener which asks for a status and causes another
        // drop can arm the next save.
        _dropPersistRunning = false;
        emit changed();
        if (_dropPersistAgain) {
            armDropPersist();
        }
    });
}

void CatalogService::reconcileInstalledAgainstDisk() {
    if (!_resourceRootPath || _installed.isEmpty() || configuredRootUnreachable()) {
        return;
    }
    QStringList stale;
    // Folders are looked up by catalogue entry, so a ledger id that the visible catalogue does not
    // list is left alone.
    for (const CatalogEntry& entry : _visibleEntries) {
        if (_installed.contains(entry.id) && bundleDirectoryMissing(entry)) {
            stale.append(entry.id);
        }
    }
    // Asked a second time because a drive unplugged during the loop makes every folder look
    // missing. The ids are only collected until here, so nothing has been lost yet.
    if (stale.isEmpty() || configuredRootUnreachable()) {
        return;
    }
    for (const QString& id : stale) {
        _installed.remove(id);
    }
    ledgerChanged();
    // Saved directly and without a signal, unlike the drops that `statusOf` causes.
    saveBundleState();
}

// Counts what a user has not met yet: entries for this project type that are not installed at this
// version, not dismissed at it and not seen. An installed bundle with an update counts too. One
// dismissed at "2" counts again at "3" if its signature is unseen.
int CatalogService::newSinceSeenForProjectType(ProjectType type) {
    int count = 0;
    for (const CatalogEntry& entry : _visibleEntries) {
        // An entry that was never dismissed counts, whatever its version, an empty one too.
        const auto dismissed = _dismissed.constFind(entry.id);
        const bool isDismissed = dismissed != _dismissed.cend() && *dismissed == entry.version;
        if (entry.supportsProjectType(type) && statusOf(entry) != BundleStatus::installed &&
            !isDismissed && !_seen.contains(entry.signature())) {
            ++count;
        }
    }
    return count;
}

// Installing cancels an earlier dismissal of the same id. The whole batch is saved and signalled
// once.
void CatalogService::markAllInstalled(const QList<std::pair<QString, QString>>& bundles) {
    for (const auto& [id, version] : bundles) {
        _dismissed.remove(id);
        _installed.insert(id, version);
    }
    ledgerChanged();
    saveBundleState();
    emit changed();
}

// With a version, the bundle is also noted as dismissed at it; with none or an empty one, an
// earlier dismissal is forgotten. When neither ledger changes, nothing is saved or signalled.
void CatalogService::markUninstalled(const QString& id,
                                     const std::optional<QString>& dismissedVersion) {
    const bool removed = _installed.remove(id) > 0;
    if (dismissedVersion && !dismissedVersion->isEmpty()) {
        const auto dismissed = _dismissed.constFind(id);
        if (dismissed != _dismissed.cend() && *dismissed == *dismissedVersion) {
            // The dismissal already stands at this version, so there is something to save only if
            // the id was also installed.
            if (!removed) {
                return;
            }
        } else {
            _dismissed.insert(id, *dismissedVersion);
        }
    } else if (_dismissed.remove(id) == 0 && !removed) {
        // Neither ledger held the id. The removal stands first in the condition, so a dismissal is
        // cleared whether or not the bundle was installed.
        return;
    }
    ledgerChanged();
    saveBundleState();
    emit changed();
}

QCoro::Task<> CatalogService::adoptResourceContent(bool ledgerLoaded) {
    if (!ledgerLoaded) {
        loadInstalledBundles();
    }
    const ResourceStorageState& storage = _dependencies.storage;
    // What the result of a scan depends on: the root, the two generations of the storage and the
    // revision of the ledger. Equal samples before and after mean that the scan still describes
    // the present state.
    const auto sample = [&storage, this] {
        return std::tuple(resolvedRoot(), storage.resourceRootGeneration(),
                          storage.contentBundlesDiskGeneration(), _ledgerRevision);
    };
    QList<AdoptableBundle> found;
    // Scans again until nothing changed during a scan. It gives up without adopting when the root
    // is gone or the scan throws.
    for (;;) {
        const auto before = sample();
        const std::optional<QString>& root = std::get<0>(before);
        if (!root) {
            co_return;
        }
        try {
            co_await whileInstalled(offThread([root = *root] { ensureResourceRootNomedia(root); }));
            found = co_await whileInstalled(findAdoptableBundles(*root));
        } catch (const std::exception& error) {
            qCInfo(logCatalog) << "No bundles were adopted:" << error.what();
            co_return;
        }
        // A bundle installed or removed meanwhile may have been read before it changed.
        if (sample() == before) {
            break;
        }
    }
    bool changedAny = false;
    for (const AdoptableBundle& bundle : found) {
        // `value` gives an empty text for an unknown id, so `contains` is needed to tell that from
        // a bundle whose version is empty.
        if (_installed.value(bundle.id) == bundle.version && _installed.contains(bundle.id)) {
            continue;
        }
        _dismissed.remove(bundle.id);
        // The disk decides: a ledger that says "2" for a folder holding "3" is set to "3".
        _installed.insert(bundle.id, bundle.version);
        changedAny = true;
    }
    if (changedAny) {
        ledgerChanged();
        saveBundleState();
        emit changed();
    }
}

// Offers a release only when it is newer than the running version. A dismissal holds for one
// version: after "2.1" was dismissed, "2.2" is offered again.
std::optional<AppRelease> CatalogService::availableAppUpdate() const {
    if (_runningVersion.isEmpty() || !_catalog) {
        return std::nullopt;
    }
    const auto release = _catalog->appReleases.get(appReleasePlatformKey.toString());
    if (!release || release->latestVersion.isEmpty() ||
        compareClientVersions(release->latestVersion, _runningVersion) <= 0 ||
        release->latestVersion == _dismissedUpdate) {
        return std::nullopt;
    }
    return release;
}

void CatalogService::dismissAppUpdate(const QString& version) {
    // A repeated dismissal neither writes the preference nor signals a change.
    if (version.isEmpty() || version == _dismissedUpdate) {
        return;
    }
    _dismissedUpdate = version;
    _dependencies.preferences.setString(dismissedUpdateKey, version);
    emit changed();
}

QCoro::Task<std::optional<QString>>
CatalogService::downloadBundle(CatalogEntry entry, std::function<void(qint64, qint64)> onProgress) {
    _lastDownloadError.reset();
    const auto name = catalogDownloadFileName(entry.url);
    const auto folder = name ? co_await prepareDownloadsFolder() : std::nullopt;
    // Covers both a URL that gives no file name and a folder that could not be prepared, so the
    // caller sees one kind of error.
    if (!folder) {
        _lastDownloadError = CatalogDownloadError::unknown;
        co_return std::nullopt;
    }
    // What an earlier version left under the plain name, cut short or never installed, is resumed
    // and removed by nothing now, and may be most of a bundle.
    co_await whileInstalled(offThread(
        [earlier = QDir(*folder).filePath(catalogDownloadEarlierFileName(entry.url).value())] {
            QFile::remove(earlier);
            QFile::remove(earlier + partialDownloadSuffix.toString());
        }));
    co_return co_await whileInstalled(downloadUrlToFile(entry.url, QDir(*folder).filePath(*name),
                                                        entry.sizeBytes, std::move(onProgress),
                                                        entry.checksum));
}

// Only names the folder; `prepareDownloadsFolder` is what creates it.
std::optional<QString> CatalogService::downloadsFolder() const {
    const auto root = resolvedRoot();
    return root ? std::optional(downloadsFolderUnder(*root)) : std::nullopt;
}

QCoro::Task<std::optional<QString>> CatalogService::prepareDownloadsFolder() {
    const auto root = resolvedRoot();
    // The root is checked for writing before the folder is made, so that no folder appears under a
    // root that refuses writes.
    if (!root ||
        !co_await whileInstalled(ensureResourceRootForWrite(*root, _dependencies.preferences))) {
        co_return std::nullopt;
    }
    const QString folder = downloadsFolderUnder(*root);
    if (!co_await whileInstalled(offThread([folder] { return QDir().mkpath(folder); }))) {
        co_return std::nullopt;
    }
    co_return folder;
}

QCoro::Task<std::optional<QString>>
CatalogService::downloadUrlToFile(QString url, QString destination, qint64 expectedSize,
                                  std::function<void(qint64, qint64)> onProgress,
                                  QString checksum) {
    _lastDownloadError.reset();
    const ResumableDownloadResult result = co_await whileInstalled(
        downloadResumableFile(_dependencies.http, {.url = url,
                                                   .destination = destination,
                                                   .expectedSize = expectedSize,
                                                   .checksum = checksum,
                                                   .onProgress = std::move(onProgress),
                                                   .idleTimeout = _dependencies.idleTimeout,
                                                   .storage = &_dependencies.storage}));
    // The path and the error come from the same result. The member describes only the download
    // that ended last, so it should be read before another one starts.
    _lastDownloadError = result.error;
    co_return result.path;
}

} // namespace orvel
