#include "services/readers/loading/content_bundle_reader.h"

#include "services/resource_root/resource_storage_state.h"
#include "utils/async.h"
#include "utils/json.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QSet>

#include <algorithm>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(logReaders, "orvel.readers")

} // namespace

Json ParsedBundleFolders::folder(const QString& key, const QString& path,
                                 const std::function<Json()>& parse) {
    const QString fingerprint = contentBundleFingerprint(path);
    {
        const QMutexLocker lock(&_mutex);
        if (const auto found = _folders.constFind(key);
            found != _folders.cend() && found->fingerprint == fingerprint) {
            return *found->value;
        }
    }
    auto value = std::make_shared<const Json>(parse());
    const QMutexLocker lock(&_mutex);
    ++_parses;
    _folders.insert(key, {.fingerprint = fingerprint, .value = value});
    return *value;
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
                                         ParsedContentBundleScan scan, OnFailure onFailure,
                                         PrepareScan prepare)
    : _dependencies(dependencies), _scan(scan), _prepare(prepare), _onFailure(onFailure) {}

void ContentBundleReader::publishPrepared(std::any prepared, const QString& language) {
    publish(std::any_cast<Json>(std::move(prepared)), language);
}

bool ContentBundleReader::needsReloadWith(const std::optional<QString>& walkedFingerprint) const {
    return contentBundleNeedsReload(walkedFingerprint, _load, _dependencies.storage);
}

bool ContentBundleReader::catchUpArrivalDiskGeneration(
    qint64 diskGenerationSampledBeforeWalk, const std::optional<QString>& walkedFingerprint) {
    return contentBundleCatchUpArrivalDiskGeneration(diskGenerationSampledBeforeWalk, _load,
                                                     _dependencies.storage, walkedFingerprint);
}

void ContentBundleReader::forgetLoadInFlight() {
    _loadFuture.reset();
    _loadFutureLanguage.reset();
}

QCoro::Task<> ContentBundleReader::startLoad(QString language) {
    if (_loadFuture && _loadFutureLanguage == language) {
        return followingSupersession(*_loadFuture);
    }
    const Load started{.id = ++_lastLoadId, .done = {}};
    _loadFuture = started;
    _loadFutureLanguage = language;
    launch(guarded(this, runLoad(std::move(language), started)));
    return followingSupersession(started);
}

QCoro::Task<> ContentBundleReader::runLoad(QString language, Load started) {
    try {
        co_await guarded(this, load(std::move(language)));
    } catch (...) {
        started.done.resolve();
        throw;
    }
    if (_loadFuture && _loadFuture->id == started.id) {
        forgetLoadInFlight();
    }
    started.done.resolve();
}

QCoro::Task<> ContentBundleReader::followingSupersession(Load awaited) {
    const QPointer<const QObject> alive(this);
    for (;;) {
        co_await awaited.done.task();
        if (!alive || !_loadFuture || _loadFuture->id == awaited.id) {
            co_return;
        }
        awaited = *_loadFuture;
    }
}

QCoro::Task<> ContentBundleReader::load(QString language) {
    const qint64 token = ++_loadToken;
    ResourceStorageState& storage = _dependencies.storage;
    const qint64 sampledDiskGeneration = storage.contentBundlesDiskGeneration();
    _language = language;
    try {
        const ResourceRootForLoad root =
            readResourceRootForLoad(storage, _dependencies.preferences, _dependencies.folders);
        if (token != _loadToken) {
            co_return;
        }
        const QString bundlesRoot = root.directory + u"/content_bundles"_s;
        _load.loadedContentRoot = bundlesRoot;
        _load.loadedResourceRootGeneration = root.generation;
        if (!QFileInfo(bundlesRoot).isDir()) {
            publish(std::nullopt, language);
            markPublished(sampledDiskGeneration, QString());
            co_return;
        }
        const ContentBundleScanMessage message{.contentRoot = bundlesRoot,
                                               .selector = language,
                                               .fingerprint = provisionalContentBundleFingerprint};
        // The answer is also made ready for publishing on the worker, so that the interface
        // thread only swaps it in.
        std::any prepared = co_await guarded(
            this, offThread([scan = _scan, prepare = _prepare, folders = _parsedFolders, message] {
                Json result = scan(message, *folders);
                result["fingerprint"] = message.fingerprint;
                result["decodeIsolateIdentity"] = contentBundleDecodeIsolateIdentity();
                return prepare ? prepare(result, message.selector) : std::any(std::move(result));
            }));
        if (token != _loadToken) {
            co_return;
        }
        publishPrepared(std::move(prepared), language);
        markPublished(sampledDiskGeneration, pendingContentBundleFingerprint);
        _dependencies.fingerprints.scheduleDeferred(
            this, [this](QString walked) { _load.storedFingerprint = std::move(walked); },
            [this] { return _loadToken; }, sampledDiskGeneration, token, bundlesRoot);
    } catch (const std::exception& error) {
        qCWarning(logReaders) << "Loading installed content failed:" << error.what();
        _load.storedFingerprint.reset();
        if (_onFailure == OnFailure::publishEmpty && token == _loadToken) {
            publish(std::nullopt, language);
            _load.hasLoaded = true;
        }
    }
}

void ContentBundleReader::markPublished(qint64 sampledDiskGeneration, const QString& fingerprint) {
    _load.storedFingerprint = fingerprint;
    _load.loadedRootPresent = contentBundleRootDirectoryExists(_load.loadedContentRoot);
    if (_dependencies.storage.contentBundlesDiskGeneration() == sampledDiskGeneration) {
        _load.loadedContentBundlesDiskGeneration = sampledDiskGeneration;
    }
    _load.hasLoaded = true;
}

} // namespace orvel
