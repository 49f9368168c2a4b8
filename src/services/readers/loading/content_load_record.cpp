/*
 * Keeps what a load learned about the disk and hands it, with the storage state, to the checks
 * that decide on a reload. `recordRoot` must come before `markPublished`, which looks for the
 * folder recorded there.
 */
#include "services/readers/loading/content_load_record.h"

#include "services/resource_root/resource_storage_state.h"

namespace orvel {

bool ContentLoadRecord::needsReloadWith(const std::optional<QString>& walkedFingerprint) const {
    return contentBundleNeedsReload(walkedFingerprint, _load, _storage);
}

bool ContentLoadRecord::catchUpArrivalDiskGeneration(
    qint64 diskGenerationSampledBeforeWalk, const std::optional<QString>& walkedFingerprint) {
    return contentBundleCatchUpArrivalDiskGeneration(diskGenerationSampledBeforeWalk, _load,
                                                     _storage, walkedFingerprint);
}

void ContentLoadRecord::recordRoot(const QString& bundlesRoot, qint64 rootGeneration) {
    _load.loadedContentRoot = bundlesRoot;
    _load.loadedResourceRootGeneration = rootGeneration;
}

void ContentLoadRecord::markPublished(qint64 sampledDiskGeneration, const QString& fingerprint) {
    _load.storedFingerprint = fingerprint;
    _load.loadedRootPresent = contentBundleRootDirectoryExists(_load.loadedContentRoot);
    // Sampled 7 and still 7, generation 7 becomes the loaded one. If the storage has reached 8,
    // the earlier value stays, and the change is not mistaken for content already read.
    if (_storage.contentBundlesDiskGeneration() == sampledDiskGeneration) {
        _load.loadedContentBundlesDiskGeneration = sampledDiskGeneration;
    }
    _load.hasLoaded = true;
}

} // namespace orvel
