#include "services/resource_root/resource_contents.h"

#include "utils/async.h"
#include "utils/folder_tree.h"

#include <QDir>
#include <QDirIterator>

namespace orvel {
namespace {

QString entryOf(const QString& root, QStringView name) {
    return QDir(root).filePath(name.toString());
}

/// A content folder of the root, which a walk enters. A link in its place leads out of the root,
/// as the links inside it do: what it leads to is no content of the root.
std::optional<QString> contentFolderOf(const QString& root, QStringView name) {
    const QString folder = entryOf(root, name);
    return QFileInfo(folder).isSymLink() ? std::nullopt : std::optional(folder);
}

bool holdsAnyBytes(const std::optional<QString>& folder) {
    if (!folder) {
        return false;
    }
    QDirIterator files(*folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        if (files.nextFileInfo().size() > 0) {
            return true;
        }
    }
    return false;
}

} // namespace

bool isRegenerableResourceRootFile(const QString& relativePath) {
    const QString name = QFileInfo(relativePath).fileName();
    return std::ranges::any_of(regenerableResourceFiles,
                               [&name](QStringView file) { return file == name; });
}

bool isContentCacheManifestRelative(const QString& relativePath) {
    return QDir::cleanPath(relativePath) == u"content_cache/manifest.json";
}

bool resourceTreesHaveContentSync(const QString& root) {
    return holdsAnyBytes(contentFolderOf(root, contentBundlesFolder)) ||
           holdsAnyBytes(contentFolderOf(root, contentCacheFolder));
}

qint64 resourceBytesConsumedSync(const QString& root) {
    qint64 bytes = 0;
    for (const QStringView name : resourceContentFolders) {
        if (const auto folder = contentFolderOf(root, name)) {
            bytes += sumDirectoryBytes(*folder);
        }
    }
    for (const QStringView name : regenerableResourceFiles) {
        if (const QFileInfo file(entryOf(root, name)); file.isFile() && !file.isSymLink()) {
            bytes += file.size();
        }
    }
    return bytes;
}

QCoro::Task<qint64> resourceBytesConsumed(const QString& root) {
    return offThread([root] { return resourceBytesConsumedSync(root); });
}

} // namespace orvel
