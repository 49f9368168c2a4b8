#include "services/content/content_cache_folder.h"

#include "platform/disk/disk_sync.h"
#include "utils/files.h"
#include "utils/folder_tree.h"
#include "utils/literals.h"
#include "utils/uuid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>

#include <vector>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(logCacheFolder, "orvel.content.cache")

const QStringList imageExtensions{u".png"_s, u".jpg"_s, u".jpeg"_s, u".webp"_s, u".gif"_s};
const QStringList videoExtensions{u".mp4"_s, u".webm"_s};
const QStringList cacheSubfolders{u"audio"_s, u"images"_s, u"video"_s};

/// Of the stored paths, those that name a plain file that a listing of the cache's own folders
/// gives, from one listing each: a whole library has thousands of entries, and asking for each file
/// would cost a call apiece. Each listed name marks the paths that name it, so that no set of all
/// the names is held beside the entries. A folder that cannot be listed marks nothing, so that its
/// entries are asked for one by one.
std::vector<bool> listedCacheFiles(const QString& cacheRoot,
                                   const QList<std::optional<QString>>& paths) {
    std::vector<bool> listed(paths.size());
    for (const QString& subfolder : cacheSubfolders) {
        // By file name; of two paths alike, the one not kept here is asked for itself.
        QHash<QStringView, qsizetype> inFolder;
        for (qsizetype place = 0; place < paths.size(); ++place) {
            const QString* path = paths[place] ? &*paths[place] : nullptr;
            const qsizetype slash = path ? path->indexOf(u'/') : -1;
            if (slash > 0 && path->indexOf(u'/', slash + 1) < 0 &&
                QStringView(*path).first(slash) == subfolder) {
                inFolder.insert(QStringView(*path).sliced(slash + 1), place);
            }
        }
        if (inFolder.isEmpty()) {
            continue;
        }
        try {
            forEachPlainFileName(QDir(cacheRoot).filePath(subfolder), [&](const QString& name) {
                if (const auto found = inFolder.constFind(name); found != inFolder.cend()) {
                    listed[std::size_t(*found)] = true;
                }
            });
        } catch (const FileError& error) {
            qCInfo(logCacheFolder) << "Looking for the cached files one by one:" << error.what();
        }
    }
    return listed;
}

/// Makes `folder` and the folders between it and `root`, one level at a time, and never `root`
/// itself: a root that has gone, or goes while they are made, fails the next level rather than come
/// back empty, as a folder made with its parents would.
void ensureFolderBelow(const QString& root, const QString& folder) {
    const QString top = QDir::cleanPath(root);
    QStringList missing;
    for (QString level = QDir::cleanPath(folder); level != top && !QFileInfo(level).isDir();
         level = QFileInfo(level).path()) {
        if (!level.startsWith(top + u'/')) {
            throw FileError(folder, u"The folder is outside "_s + top);
        }
        missing.prepend(level);
    }
    if (!QFileInfo(top).isDir()) {
        throw FileError(top, u"The folder is missing"_s);
    }
    for (const QString& level : std::as_const(missing)) {
        if (!QDir().mkdir(level) && !QFileInfo(level).isDir()) {
            throw FileError(level, u"The folder could not be made"_s);
        }
        // A name that never reached the disk takes everything below it along.
        syncFolder(QFileInfo(level).path());
    }
}

/// The resource root that holds the cache's folder `cache`.
QString rootOfCache(const QString& cache) {
    return QFileInfo(QDir::cleanPath(cache)).path();
}

} // namespace

QString cacheSubfolderFor(const QString& extension) {
    if (imageExtensions.contains(extension)) {
        return u"images"_s;
    }
    if (videoExtensions.contains(extension)) {
        return u"video"_s;
    }
    return u"audio"_s;
}

LoadedCacheManifest loadCacheFolder(const QString& cacheRoot, const QString& manifestPath) {
    for (const QString& subfolder : cacheSubfolders) {
        ensureFolderBelow(rootOfCache(cacheRoot), QDir(cacheRoot).filePath(subfolder));
    }
    // What a run left there was never whole, and no entry names it.
    deleteTreeQuietly(QDir(cacheRoot).filePath(cacheIncomingFolder.toString()));
    LoadedCacheManifest loaded;
    auto read = readContentCacheManifest(manifestPath);
    if (!read) {
        read = readContentCacheManifest(stagedContentCacheManifestPath(manifestPath));
        loaded.needsSave = read.has_value();
    }
    if (!read) {
        return loaded;
    }
    QList<std::optional<QString>> paths;
    paths.reserve(read->size());
    for (const auto& [key, entry] : *read) {
        paths.append(storedRelativeManifestPath(entry.localPath, cacheRoot));
    }
    const std::vector<bool> listed = listedCacheFiles(cacheRoot, paths);
    QSet<QString> dropped;
    QList<std::pair<QString, QString>> rewritten;
    qsizetype place = 0;
    for (const auto& [key, entry] : *read) {
        const std::optional<QString>& stored = paths[place];
        // What the listings do not name, such as a link or a nested file, is asked for itself.
        if (!stored || !(listed[std::size_t(place)] ||
                         QFileInfo(QDir(cacheRoot).filePath(*stored)).isFile())) {
            dropped.insert(key);
        } else if (*stored != entry.localPath) {
            // Written again only when its stored path would be written differently.
            rewritten.append({key, *stored});
        }
        ++place;
    }
    for (const auto& [key, stored] : rewritten) {
        read->find(key)->localPath = stored;
    }
    read->removeIf(
        [&dropped](const QString& key, const CacheEntry&) { return dropped.contains(key); });
    loaded.needsSave = loaded.needsSave || !dropped.isEmpty() || !rewritten.isEmpty();
    loaded.entries = std::move(*read);
    return loaded;
}

void requireRootOfCache(const QString& cache) {
    if (const QString root = rootOfCache(cache); !QFileInfo(root).isDir()) {
        throw FileError(root, u"The folder is missing"_s);
    }
}

void ensureKindFolderOf(const QString& file) {
    const QString kind = QFileInfo(file).path();
    ensureFolderBelow(rootOfCache(QFileInfo(kind).path()), kind);
}

QString incomingPathOf(const QString& path) {
    const QFileInfo file(path);
    return QDir::cleanPath(file.path() + u"/../"_s + cacheIncomingFolder.toString() + u'/' +
                           file.fileName() + u'.' + newUuid());
}

CacheFileDeletion deleteCachedFile(const QString& path) {
    if (QFile::remove(path)) {
        return CacheFileDeletion::deleted;
    }
    return QFileInfo::exists(path) ? CacheFileDeletion::failed : CacheFileDeletion::missing;
}

std::pair<CacheRemoval, QSet<QString>> deleteCachedFiles(const std::vector<CacheEntry>& targets) {
    CacheRemoval done;
    QSet<QString> removed;
    for (const CacheEntry& target : targets) {
        const CacheFileDeletion deletion = deleteCachedFile(target.localPath);
        if (deletion == CacheFileDeletion::failed) {
            ++done.undeletable;
            continue;
        }
        if (deletion == CacheFileDeletion::deleted) {
            done.bytes += target.sizeBytes;
        }
        ++done.removed;
        removed.insert(target.url);
    }
    return {done, removed};
}

std::pair<QSet<QString>, qint64> deleteUntilWithin(const std::vector<CacheEntry>& candidates,
                                                   qint64 total, qint64 target) {
    QSet<QString> gone;
    qint64 left = total;
    for (const CacheEntry& candidate : candidates) {
        if (left <= target) {
            break;
        }
        if (deleteCachedFile(candidate.localPath) != CacheFileDeletion::failed) {
            gone.insert(candidate.url);
            left -= candidate.sizeBytes;
        }
    }
    return {gone, left};
}

void moveIntoCache(const QString& incoming, const QString& path) {
    ensureKindFolderOf(path);
    moveFileDurably(incoming, path);
}

std::optional<qint64> copyIntoCache(const QString& source, const QString& path) {
    if (!QFileInfo(source).isFile()) {
        return std::nullopt;
    }
    ensureKindFolderOf(path);
    const QString incoming = incomingPathOf(path);
    try {
        copyFileUnsynced(source, incoming);
        moveIntoCache(incoming, path);
    } catch (...) {
        QFile::remove(incoming);
        throw;
    }
    return QFileInfo(path).size();
}

CacheFile::CacheFile(const QString& path) : _file(path) {}

void CacheFile::open() {
    ensureKindFolderOf(_file.fileName());
    if (!_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw FileError(_file.fileName(), _file.errorString());
    }
}

void CacheFile::append(const QByteArray& bytes) {
    if (_file.write(bytes) != bytes.size()) {
        throw FileError(_file.fileName(), _file.errorString());
    }
}

qint64 CacheFile::close() {
    const bool flushed = _file.flush();
    _file.close();
    if (!flushed) {
        throw FileError(_file.fileName(), _file.errorString());
    }
    return QFileInfo(_file.fileName()).size();
}

} // namespace orvel
