/*
 * Loads installed content on a worker and publishes it on the interface thread, with a cache that
 * spares unchanged folders a second parse. `startLoad` joins or starts a `load`, which resolves
 * the root, runs the scan and the build, and publishes only while its token is the newest. The
 * fingerprint of the files arrives later, from a deferred walk.
 */
#include "services/readers/loading/content_bundle_reader.h"

#include "platform/memory/freed_memory.h"
#include "services/resource_root/resource_storage_state.h"
#include "utils/async.h"
#include "utils/json.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <memory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(logReaders, "orvel.readers")

} // namespace

void freeLibraryApart(std::any library) {
    // Behind the shared pointer, a copy of the task shares the library instead of duplicating it.
    // `reset` destroys the content first, so that there is memory to give back.
    launch(offThreadInBackground([held = std::make_shared<std::any>(std::move(library))] {
        held->reset();
        returnFreedMemoryToSystem();
    }));
}

Json ParsedBundleFolders::folder(const QString& path, const std::function<Json()>& parse) {
    return folder(path, path, parse);
}

Json ParsedBundleFolders::folder(const QString& key, const QString& path,
                                 const std::function<Json()>& parse) {
    // Taken before the parse: if a file changes while `parse` runs, the entry carries the older
    // fingerprint, and the next call sees a mismatch and parses again.
    const QString fingerprint = contentBundleFingerprint(path);
    std::shared_ptr<const std::vector<std::uint8_t>> kept;
    {
        // The lock covers the lookup only. `kept` holds the bytes alive while they are decoded,
        // even if an overlapping scan replaces or drops the entry.
        const QMutexLocker lock(&_mutex);
        if (const auto found = _folders.constFind(key);
            found != _folders.cend() && found->fingerprint == fingerprint) {
            kept = found->packed;
        }
    }
    if (kept) {
        return Json::from_cbor(*kept);
    }
    Json value = parse();
    auto packed = std::make_shared<const std::vector<std::uint8_t>>(Json::to_cbor(value));
    // Overlapping scans that miss the same key both parse; the later insert stays and `_parses`
    // counts both. A `parse` that throws leaves the cache as it was.
    const QMutexLocker lock(&_mutex);
    ++_parses;
    _folders.insert(key, {.fingerprint = fingerprint, .packed = std::move(packed)});
    return value;
}

void ParsedBundleFolders::keepOnly(const QSet<QString>& keys) {
    const QMutexLocker lock(&_mutex);
    _folders.removeIf([&](const auto& entry) { return !keys.contains(entry.key()); });
}

qint64 ParsedBundleFolders::parses() const {
    const QMutexLocker lock(&_mutex);
    return _parses;
}

ContentBundleReader::ContentBundleReader(ContentBundleReaderDependencies dependencies,
                                         ParsedContentBundleScan scan, BuildPublished build,
                                         OnFailure onFailure)
    : ContentLoadRecord(dependencies.storage),
      _dependencies(dependencies),
      _scan(scan),
      _build(build),
      _onFailure(onFailure) {}

void ContentBundleReader::replacePublished(std::any built) {
    freeLibraryApart(publish(std::move(built)));
}

void ContentBundleReader::forgetLoadInFlight() {
    _loads.forget();
}

QCoro::Task<> ContentBundleReader::startLoad(QString language) {
    return _loads.join(language, [this, language] { return load(language); });
}

QCoro::Task<> ContentBundleReader::load(QString language) {
    // A later `load` raises the counter, which is how an older one learns that it was superseded.
    // If load 4 awaits its scan while load 5 starts, 4 finds 5 here and frees what it built.
    const qint64 token = ++_loadToken;
    // Sampled before any file is read, so that a bundle changed during the scan leaves the storage
    // ahead of the sample and `markPublished` does not take it as seen.
    const qint64 sampledDiskGeneration = storage().contentBundlesDiskGeneration();
    _language = language;
    try {
        const ResourceRootForLoad root =
            readResourceRootForLoad(storage(), _dependencies.preferences, _dependencies.folders);
        if (token != _loadToken) {
            co_return;
        }
        const QString bundlesRoot = root.directory + u"/content_bundles"_s;
        recordRoot(bundlesRoot, root.generation);
        // A missing folder is no failure: empty content is published without a worker, whatever
        // `_onFailure` says, and no walk is scheduled.
        if (!QFileInfo(bundlesRoot).isDir()) {
            replacePublished(_build(std::nullopt, language));
            markPublished(sampledDiskGeneration, QString());
            co_return;
        }
        const ContentBundleScanMessage message{.contentRoot = bundlesRoot,
                                               .selector = language,
                                               .fingerprint = provisionalContentBundleFingerprint};
        // The task captures copies and the shared cache but not `this`, so it can run to its end
        // even when the reader is gone.
        std::any built = co_await guarded(
            this, offThreadInBackground(
                      [scan = _scan, build = _build, folders = _parsedFolders, message] {
                          // Runs last, once the trees the scan read its files into are
                          // freed: several times the size of the files, also of a file
                          // that was read whole and then refused, or of a failed scan.
                          const auto giveBack = qScopeGuard(returnFreedMemoryToSystem);
                          Json result = scan(message, *folders);
                          result["fingerprint"] = message.fingerprint;
                          result["decodeIsolateIdentity"] = contentBundleDecodeIsolateIdentity();
                          return build(std::move(result), message.selector);
                      }));
        if (token != _loadToken) {
            freeLibraryApart(std::move(built));
            co_return;
        }
        replacePublished(std::move(built));
        // A placeholder fingerprint stands until `adoptWalkedFingerprint` replaces it with the
        // walked one.
        markPublished(sampledDiskGeneration, pendingContentBundleFingerprint);
        _dependencies.fingerprints.scheduleDeferred(
            this, [this](QString walked) { adoptWalkedFingerprint(std::move(walked)); },
            [this] { return _loadToken; }, sampledDiskGeneration, token, bundlesRoot);
    } catch (const std::exception& error) {
        qCWarning(logReaders) << "Loading installed content failed:" << error.what();
        forgetFingerprint();
        // With `keepContent` the earlier content stays, and a failed first scan leaves
        // `isLoaded()` false. The token test keeps the failure of an old load from emptying what a
        // newer one published.
        if (_onFailure == OnFailure::publishEmpty && token == _loadToken) {
            replacePublished(_build(std::nullopt, language));
            markLoaded();
        }
    }
}

} // namespace orvel
