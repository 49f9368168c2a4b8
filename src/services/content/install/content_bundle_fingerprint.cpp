/*
 * Turns a bundle tree into a comparable string and uses it to decide when a reader's indices are
 * stale. Walks run on workers; requests with the same cleaned root and disk generation wait on one
 * shared promise in the in-flight table. A load can finish before its walk does, and the late
 * fingerprint is adopted only if neither the load token nor the disk generation has moved. The
 * reload checks then weigh the stored fingerprint against the root and disk generations, which
 * must be sampled before the work they describe.
 */
#include "services/content/install/content_bundle_fingerprint.h"

#include "platform/folders/app_folders.h"
#include "services/resource_root/resource_root.h"
#include "services/resource_root/resource_storage_state.h"
#include "utils/async.h"
#include "utils/json.h"
#include "utils/literals.h"

#include <QDir>
#include <QDirIterator>
#include <QThread>

#include <algorithm>

namespace orvel {

QString contentBundleFingerprint(const QString& folder) {
    if (!QFileInfo(folder).isDir()) {
        return {};
    }
    QStringList items;
    // The readers never read through a link, so what one leads to is no part of their content;
    // followed, a link to the top of the disk would make every walk one of the whole disk.
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QFileInfo file = files.nextFileInfo();
        const qint64 modified = file.lastModified().toMSecsSinceEpoch();
        // A 120-byte file /c/a.json modified at 1000 ms gives "/c/a.json:120:1000". The path
        // includes the folder as passed in, so the same files under another root give another
        // fingerprint.
        items.append(
            u"%1:%2:%3"_s.arg(QDir::cleanPath(file.filePath())).arg(file.size()).arg(modified));
    }
    // The iterator promises no order, so without the sort an unchanged tree could yield a
    // different string.
    std::ranges::sort(items);
    return items.join(u'|');
}

qint64 contentBundleDecodeIsolateIdentity() {
    return qint64(reinterpret_cast<quintptr>(QThread::currentThreadId()));
}

QCoro::Task<Json> runContentBundleScan(ContentBundleScan scan, ContentBundleScanMessage message) {
    co_return co_await offThreadInBackground([scan, message] {
        Json result = scan(message);
        // Only an object can take the two keys; any other answer goes back untouched.
        if (result.is_object()) {
            result["fingerprint"] = message.fingerprint.toStdString();
            result["decodeIsolateIdentity"] = contentBundleDecodeIsolateIdentity();
        }
        return result;
    });
}

QCoro::Task<QString> ContentBundleFingerprints::coalesced(QString root, qint64 diskGeneration) {
    // Cleaned first, so "/a/b/" and "/a/b" at generation 7 share the key "/a/b@7", while a request
    // at generation 8 starts its own walk.
    const QString normalised = QDir::cleanPath(root);
    const QString key = u"%1@%2"_s.arg(normalised).arg(diskGeneration);
    if (const auto found = _inFlight.constFind(key); found != _inFlight.cend()) {
        co_return co_await found->result.task();
    }
    const Walk started{.id = ++_lastWalkId, .result = {}};
    // Entered before the launch, because the walk looks for this entry when it ends. Nothing
    // suspends between the lookup and here, so two requests cannot both start a walk for one key.
    _inFlight.insert(key, started);
    launch(walk(key, normalised, started));
    co_return co_await started.result.task();
}

QCoro::Task<> ContentBundleFingerprints::walk(QString key, QString root, Walk walk) {
    try {
        walk.result.resolve(co_await guarded(
            this, offThreadInBackground([root] { return contentBundleFingerprint(root); })));
    } catch (const Cancelled&) {
        // This object went meanwhile; whoever waits for the walk would otherwise wait forever.
        walk.result.reject(std::current_exception());
        // Leaving here also skips the table clean-up below, which would touch members of a
        // destroyed object.
        throw;
    } catch (...) {
        // The failure reaches those waiting through the promise; the walk itself carries on, so
        // that its entry goes and the next request walks afresh.
        walk.result.reject(std::current_exception());
    }
    // The id makes sure that a walk removes its own entry and not that of another walk under the
    // same key.
    if (const auto found = _inFlight.constFind(key);
        found != _inFlight.cend() && found->id == walk.id) {
        _inFlight.erase(found);
    }
}

QCoro::Task<OrderedMap<QString, QString>>
ContentBundleFingerprints::fingerprints(QList<std::optional<QString>> roots) {
    const qint64 generation = _state.contentBundlesDiskGeneration();
    OrderedMap<QString, QString> result;
    for (const auto& root : roots) {
        // Repeats are matched as spelled, so "/a" and "/a/" each get an entry.
        if (!root || root->isEmpty() || result.contains(*root)) {
            continue;
        }
        result.insert(*root, co_await guarded(this, coalesced(*root, generation)));
    }
    co_return result;
}

void ContentBundleFingerprints::scheduleDeferred(const QObject* owner,
                                                 std::function<void(QString)> adopt,
                                                 std::function<qint64()> currentLoadToken,
                                                 qint64 diskGenerationBeforeWalk, qint64 loadToken,
                                                 QString contentRoot) {
    launch(adoptWhenWalked(owner, std::move(adopt), std::move(currentLoadToken),
                           diskGenerationBeforeWalk, loadToken, std::move(contentRoot)));
}

QCoro::Task<> ContentBundleFingerprints::adoptWhenWalked(const QObject* owner,
                                                         std::function<void(QString)> adopt,
                                                         std::function<qint64()> currentLoadToken,
                                                         qint64 diskGenerationBeforeWalk,
                                                         qint64 loadToken, QString contentRoot) {
    QString fingerprint;
    try {
        fingerprint = co_await guarded(
            owner, guarded(this, coalesced(contentRoot, diskGenerationBeforeWalk)));
    } catch (const std::exception&) {
        // The reader keeps the pending marker, and so reloads at the next change.
        co_return;
    }
    // Both may have moved during the wait. With load token 5 and generation 7 at the start, a load
    // 6 or a commit to generation 8 drops the result.
    if (currentLoadToken() == loadToken &&
        _state.contentBundlesDiskGeneration() == diskGenerationBeforeWalk) {
        adopt(fingerprint);
    }
}

ResourceRootForLoad readResourceRootForLoad(const ResourceStorageState& state,
                                            const PreferenceStore& preferences,
                                            const AppFolders& folders) {
    // Read before the directory: if the root changes in between, the load carries the older
    // generation and is seen as stale. The other order could pair the old directory with the new
    // generation and hide the change.
    const qint64 generation = state.resourceRootGeneration();
    return {.directory = orvelResourceRootDirectory(preferences, folders),
            .generation = generation};
}

bool contentBundleRootDirectoryExists(const std::optional<QString>& path) {
    return path && !path->isEmpty() && QFileInfo(*path).isDir();
}

// Counts both ways: a root that has vanished since the load, and one that was missing then and
// exists now.
bool contentBundleRootPresenceChanged(bool loadedRootPresent, const std::optional<QString>& path) {
    return contentBundleRootDirectoryExists(path) != loadedRootPresent;
}

bool contentBundleNeedsReload(const std::optional<QString>& freshFingerprint,
                              const ContentBundleLoadState& load,
                              const ResourceStorageState& state) {
    if (!load.hasLoaded || !load.loadedContentRoot || !load.storedFingerprint) {
        return true;
    }
    const bool rootMoved =
        load.loadedResourceRootGeneration != state.resourceRootGeneration() ||
        contentBundleRootPresenceChanged(load.loadedRootPresent, load.loadedContentRoot);
    const bool diskMoved =
        load.loadedContentBundlesDiskGeneration != state.contentBundlesDiskGeneration();
    // The marker equals no walked fingerprint, so comparing it would force a reload every time;
    // the generations decide instead.
    if (*load.storedFingerprint == pendingContentBundleFingerprint) {
        return rootMoved || diskMoved;
    }
    if (rootMoved) {
        return true;
    }
    // A fresh fingerprint outranks the disk generation: if that went from 7 to 8 but the
    // fingerprint is equal, no reload is needed. Without one, the move alone asks for a reload.
    return freshFingerprint ? *freshFingerprint != *load.storedFingerprint : diskMoved;
}

bool contentBundleCatchUpArrivalDiskGeneration(qint64 diskGenerationSampledBeforeWalk,
                                               ContentBundleLoadState& load,
                                               const ResourceStorageState& state,
                                               const std::optional<QString>& walkedFingerprint) {
    // The walked value must be present before the comparison, since two empty optionals would
    // compare equal. A load still holding the pending marker fails here too.
    if (!load.hasLoaded || !load.loadedContentRoot || !walkedFingerprint ||
        load.loadedResourceRootGeneration != state.resourceRootGeneration() ||
        load.storedFingerprint != walkedFingerprint) {
        return false;
    }
    // The sampled generation is stored, not the current one. If it was 8 and a commit during the
    // walk made it 9, the reader stays one behind and that commit is still noticed.
    load.loadedContentBundlesDiskGeneration = diskGenerationSampledBeforeWalk;
    return true;
}

} // namespace orvel
