#pragma once

#include "services/content/content_cache_manifest.h"

#include <QString>

namespace orvel {

/// The subfolder of the cache folder that keeps the copies with this extension: "images", "video",
/// else "audio".
[[nodiscard]] QString cacheSubfolderFor(const QString& extension);

/// The subfolder of the cache folder in which a copy is written before it is renamed into its
/// place, so that no name of the cache ever holds part of a file. Emptied at each load.
inline constexpr QStringView cacheIncomingFolder = u"incoming";

/// The cache's entries as its folder holds them.
struct LoadedCacheManifest {
    /// With the paths in their stored form, relative to the cache folder.
    CacheManifest entries;
    /// The manifest on disk differs from them and is to be written again.
    bool needsSave = false;
};

/// Makes the cache's subfolders, reads the manifest, or else its staged copy, and keeps the entries
/// whose files are there.
[[nodiscard]] LoadedCacheManifest loadCacheFolder(const QString& cacheRoot,
                                                  const QString& manifestPath);

} // namespace orvel
