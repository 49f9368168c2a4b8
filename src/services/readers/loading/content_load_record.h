#pragma once

#include "services/content/install/content_bundle_fingerprint.h"

#include <optional>

namespace orvel {

class ResourceStorageState;

/// What a reader of installed content remembers of its latest load, and the two questions that
/// decide whether it must load again: asked by the pending refresh of every reader alike.
class ContentLoadRecord {
public:
    [[nodiscard]] bool isLoaded() const { return _load.hasLoaded; }
    /// The "content_bundles" folder of the latest load.
    [[nodiscard]] const std::optional<QString>& bundlesRoot() const {
        return _load.loadedContentRoot;
    }
    [[nodiscard]] const std::optional<QString>& fingerprint() const {
        return _load.storedFingerprint;
    }
    [[nodiscard]] qint64 loadedResourceRootGeneration() const {
        return _load.loadedResourceRootGeneration;
    }
    [[nodiscard]] qint64 loadedContentBundlesDiskGeneration() const {
        return _load.loadedContentBundlesDiskGeneration;
    }

    /// Whether the content on disk may differ from what is published, given a fingerprint just
    /// walked for the loaded root.
    [[nodiscard]] bool needsReloadWith(const std::optional<QString>& walkedFingerprint) const;
    /// Marks the content current up to the generation sampled before a walk that proved it so.
    bool catchUpArrivalDiskGeneration(qint64 diskGenerationSampledBeforeWalk,
                                      const std::optional<QString>& walkedFingerprint);

protected:
    explicit ContentLoadRecord(ResourceStorageState& storage) : _storage(storage) {}
    ~ContentLoadRecord() = default;
    ContentLoadRecord(const ContentLoadRecord&) = delete;
    ContentLoadRecord& operator=(const ContentLoadRecord&) = delete;

    /// Notes the root and generation that a load read, before it scans.
    void recordRoot(const QString& bundlesRoot, qint64 rootGeneration);
    /// Notes that content was published with `fingerprint`; the disk generation sampled when the
    /// load began becomes current only when no bundle changed meanwhile.
    void markPublished(qint64 sampledDiskGeneration, const QString& fingerprint);
    /// A failed load leaves the content in doubt, which asks for a reload.
    void forgetFingerprint() { _load.storedFingerprint.reset(); }
    /// Where a deferred walk hands its fingerprint.
    void adoptWalkedFingerprint(QString walked) { _load.storedFingerprint = std::move(walked); }
    /// Marks a load done that published nothing of the disk, as after a failure.
    void markLoaded() { _load.hasLoaded = true; }

    [[nodiscard]] ResourceStorageState& storage() const { return _storage; }

private:
    ResourceStorageState& _storage;
    ContentBundleLoadState _load;
};

} // namespace orvel
