#pragma once

#include "services/content/content_cache_manifest.h"

#include <QFile>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace orvel {

/// The subfolder of the cache folder that keeps the copies with this extension: "images", "video",
/// else "audio".
[[nodiscard]] QString cacheSubfolderFor(const QString& extension);

/// The subfolder of the cache folder in which a copy is written before it is renamed into its
/// place, so that no name of the cache ever holds part of a file. Emptied at each load.
inline constexpr QStringView cacheIncomingFolder = u"incoming";

/// Throws `FileError` when the resource root that holds the cache's folder `cache` is missing. The
/// cache's folders may be made again, but not that root: one that went away, with the profile or a
/// card, made again would take in what belongs in the real one once that came back.
void requireRootOfCache(const QString& cache);
/// Makes the folder of a cached file's kind, below the cache's folder; throws `FileError` as
/// `requireRootOfCache` does.
void ensureKindFolderOf(const QString& file);
/// A new place where a copy that becomes the cached file `path` is written until it is whole. Each
/// copy has its own: a download and an import of one address may run at once.
[[nodiscard]] QString incomingPathOf(const QString& path);
/// Puts a whole copy under its name in the cache, durably.
void moveIntoCache(const QString& incoming, const QString& path);
/// Copies the file at `source` to `path` through the incoming folder, which each load empties, so
/// that a copy that a kill cuts short is left nowhere else. Its size, or none when there is no such
/// file. Throws `FileError`.
[[nodiscard]] std::optional<qint64> copyIntoCache(const QString& source, const QString& path);

enum class CacheFileDeletion { deleted, missing, failed };

[[nodiscard]] CacheFileDeletion deleteCachedFile(const QString& path);

/// What a removal did.
struct CacheRemoval {
    qint64 bytes = 0;
    int removed = 0;
    /// Files that could not be deleted, whose entries stay.
    int undeletable = 0;

    bool operator==(const CacheRemoval&) const = default;
};

/// Deletes the copies, and gives what was removed of them and the addresses of those that are gone.
[[nodiscard]] std::pair<CacheRemoval, QSet<QString>>
deleteCachedFiles(const std::vector<CacheEntry>& targets);
/// Deletes the copies in turn until what is left of `total` bytes is within `target`, and gives the
/// addresses of those that are gone, and what is left.
[[nodiscard]] std::pair<QSet<QString>, qint64>
deleteUntilWithin(const std::vector<CacheEntry>& candidates, qint64 total, qint64 target);

/// A copy on its way into the cache, written on workers one call after the other. Each call throws
/// `FileError` when the disk refuses.
class CacheFile {
public:
    explicit CacheFile(const QString& path);

    void open();
    void append(const QByteArray& bytes);
    /// The length written.
    qint64 close();

private:
    QFile _file;
};

/// The cache's entries as its folder holds them.
struct LoadedCacheManifest {
    /// With the paths in their stored form, relative to the cache folder.
    CacheManifest entries;
    /// The manifest on disk differs from them and is to be written again.
    bool needsSave = false;
};

/// Makes the cache's subfolders, reads the manifest, or else its staged copy, and keeps the entries
/// whose files are there. Throws `FileError` when the resource root that holds the cache is
/// missing, as `requireRootOfCache` does.
[[nodiscard]] LoadedCacheManifest loadCacheFolder(const QString& cacheRoot,
                                                  const QString& manifestPath);

} // namespace orvel
