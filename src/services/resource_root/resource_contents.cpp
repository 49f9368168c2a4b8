/*
 * Tells what in a resource root counts as content and how many bytes it takes. The top-level
 * entries are looked up through `ownRootEntry`, which turns links away, before a folder is walked
 * or a file is measured. The functions ending in Sync do their disk work on the calling thread.
 */
#include "services/resource_root/resource_contents.h"

#include "utils/async.h"
#include "utils/folder_tree.h"

#include <QDir>
#include <QDirIterator>

namespace orvel {
namespace {

bool holdsAnyBytes(const std::optional<QFileInfo>& folder) {
    if (!folder || !folder->isDir()) {
        return false;
    }
    QDirIterator files(folder->filePath(), QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        // The first file with bytes settles it, so a full tree is rarely walked to its end.
        if (files.nextFileInfo().size() > 0) {
            return true;
        }
    }
    return false;
}

} // namespace

std::optional<QFileInfo> ownRootEntry(const QString& root, QStringView name) {
    QFileInfo entry(QDir(root).filePath(name.toString()));
    // A missing entry is no link and is returned as well, so callers still have to ask `isDir` or
    // `isFile`.
    return entry.isSymLink() ? std::nullopt : std::optional(std::move(entry));
}

bool isRegenerableResourceRootFile(const QString& relativePath) {
    // Only the last component counts, so "sub/catalog_cache.enc" matches too.
    const QString name = QFileInfo(relativePath).fileName();
    return std::ranges::any_of(regenerableResourceFiles,
                               [&name](QStringView file) { return file == name; });
}

bool isContentCacheManifestRelative(const QString& relativePath) {
    // The staged list is the manifest too, as a kill before its rename left it: the merge reads
    // it, and writes the list of the new place through a staged file of its own.
    const QString path = QDir::cleanPath(relativePath);
    return path == u"content_cache/manifest.json" || path == u"content_cache/manifest.json.tmp";
}

bool resourceTreesHaveContentSync(const QString& root) {
    // The downloads folder is not asked here, though its bytes count in
    // `resourceBytesConsumedSync`.
    return holdsAnyBytes(ownRootEntry(root, contentBundlesFolder)) ||
           holdsAnyBytes(ownRootEntry(root, contentCacheFolder));
}

qint64 resourceBytesConsumedSync(const QString& root) {
    qint64 bytes = 0;
    for (const QStringView name : resourceContentFolders) {
        if (const auto folder = ownRootEntry(root, name); folder && folder->isDir()) {
            bytes += sumDirectoryBytes(folder->filePath());
        }
    }
    for (const QStringView name : regenerableResourceFiles) {
        if (const auto file = ownRootEntry(root, name); file && file->isFile()) {
            bytes += file->size();
        }
    }
    return bytes;
}

QCoro::Task<qint64> resourceBytesConsumed(const QString& root) {
    // The root is captured by copy, since the caller's string may be gone when the worker runs.
    return offThreadInBackground([root] { return resourceBytesConsumedSync(root); });
}

} // namespace orvel
