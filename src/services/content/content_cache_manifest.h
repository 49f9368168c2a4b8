#pragma once

#include "models/content/cache_entry.h"
#include "utils/ordered_map.h"

#include <QStringList>

#include <optional>

// The media cache's manifest, "manifest.json" in the cache folder: canonical address to entry.
// Paths are stored relative to the cache folder and read back defensively, so that the resource
// root can move, a manifest written on another system stays readable, and no stored path leads
// outside the folder. These calls block.

namespace orvel {

using CacheManifest = OrderedMap<QString, CacheEntry>;

inline constexpr QStringView contentCacheManifestName = u"manifest.json";

/// What follows the first "content_cache/" (or else "content_cache\") in a path.
[[nodiscard]] std::optional<QString> contentCacheTailFromAbsolutePath(const QString& path);
/// The segments of a stored path, with "\" as "/"; none when it is empty or climbs out.
[[nodiscard]] std::optional<QStringList> manifestStoredPathSegments(const QString& path);
[[nodiscard]] bool manifestStoredPathEscapes(const QString& path);
[[nodiscard]] bool looksLikeWindowsAbsolutePath(const QString& path);

/// The absolute path that a stored path names under `cacheRoot`; none when it names nothing
/// inside it.
[[nodiscard]] std::optional<QString> resolveContentCacheManifestLocalPath(const QString& stored,
                                                                          const QString& cacheRoot);
[[nodiscard]] QString manifestPathToStoredRelative(const QString& path);
/// How an absolute path is written into the manifest of `cacheRoot`.
[[nodiscard]] QString storedManifestPath(const QString& absolutePath, const QString& cacheRoot);
/// Whether `storedManifestPath` of `resolved`, which `stored` resolved to, differs from `stored`.
/// Quick for the relative paths that the cache writes, of which a manifest holds thousands.
[[nodiscard]] bool storedManifestPathChanges(const QString& stored, const QString& resolved,
                                             const QString& cacheRoot);

/// The stored form of the path that a stored path names under `cacheRoot`, which is `stored` itself
/// when it is already written so; none when it names nothing inside the folder.
[[nodiscard]] std::optional<QString> storedRelativeManifestPath(const QString& stored,
                                                                const QString& cacheRoot);

/// None unless the text is an object of readable entries. With `resolveAgainst`, each path is
/// resolved against that cache folder, and entries that resolve to nothing are left out.
[[nodiscard]] std::optional<CacheManifest>
parseContentCacheManifest(QByteArrayView bytes,
                          const std::optional<QString>& resolveAgainst = std::nullopt);
/// None when the file is missing or cannot be read as a manifest.
[[nodiscard]] std::optional<CacheManifest>
readContentCacheManifest(const QString& path,
                         const std::optional<QString>& resolveAgainst = std::nullopt);

/// Of entries with absolute paths.
[[nodiscard]] QByteArray serializeContentCacheManifest(const CacheManifest& entries,
                                                       const QString& cacheRoot);
/// Of entries whose paths are already in their stored form.
[[nodiscard]] QByteArray serializeStoredContentCacheManifest(const CacheManifest& entries);
/// Where the manifest at `manifestPath` is written before its rename, and where a kill between the
/// two leaves the whole list.
[[nodiscard]] QString stagedContentCacheManifestPath(const QString& manifestPath);
/// Through "manifest.json.tmp" and a rename. Throws `FileError`.
void replaceContentCacheManifest(const QByteArray& bytes, const QString& manifestPath);
/// Of entries with absolute paths, as `replaceContentCacheManifest` does.
void writeContentCacheManifest(const CacheManifest& entries, const QString& cacheRoot,
                               const QString& manifestPath);

/// Adds the source root's cached entries to the destination root's manifest, after a copy of the
/// source's files. Throws `FileError`.
void mergeResourceContentCacheManifests(const QString& destinationRoot, const QString& sourceRoot);

} // namespace orvel
