#include "utils/folder_tree.h"

#include "utils/async.h"
#include "utils/files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <filesystem>

namespace orvel {
namespace {

namespace fs = std::filesystem;

std::optional<fs::path> deletablePath(const QString& path) {
    // Cleaning also drops a final separator, with which the system would follow a link. The
    // system ends a path at a nul, and would delete in the folder before it.
    const QFileInfo info(QDir::cleanPath(path));
    if (path.isEmpty() || path.contains(QChar::Null) || info.isRelative() || info.isRoot()) {
        return std::nullopt;
    }
    // Spelt as Qt's own file calls spell it: a path that holds half of a character, as a damaged
    // setting may, still names the files that were written by it.
    return fs::path(QFile::encodeName(info.filePath()).toStdString());
}

bool isRealFolder(const fs::path& path) {
    std::error_code ignored;
    return fs::is_directory(fs::symlink_status(path, ignored));
}

std::vector<fs::path> childrenOf(const fs::path& folder, std::error_code& error) {
    std::vector<fs::path> children;
    for (fs::directory_iterator child(folder, error), end; !error && child != end;
         child.increment(error)) {
        children.push_back(child->path());
    }
    return children;
}

// Not `remove_all`, which gives up at the first entry that resists.
void deleteChildren(const fs::path& folder) {
    if (!isRealFolder(folder)) {
        return;
    }
    std::error_code ignored;
    for (const auto& child : childrenOf(folder, ignored)) {
        deleteChildren(child);
        fs::remove(child, ignored);
    }
}

/// Hands each direct child to `take` with its kind as the listing gives it.
template <typename Take>
void forEachChild(const QString& folder, Take take) {
    std::error_code error;
    for (fs::directory_iterator child(QFileInfo(folder).filesystemFilePath(), error), end;
         !error && child != end; child.increment(error)) {
        // The kind comes with the listing where the file system gives it, so most entries cost
        // no further call.
        std::error_code unknown;
        FolderEntry::Kind kind = FolderEntry::Kind::other;
        if (child->is_symlink(unknown)) {
            kind = FolderEntry::Kind::link;
        } else if (child->is_directory(unknown)) {
            kind = FolderEntry::Kind::folder;
        } else if (child->is_regular_file(unknown)) {
            kind = FolderEntry::Kind::file;
        }
        take(QFileInfo(child->path()), kind);
    }
    if (error && error != std::errc::no_such_file_or_directory) {
        throw FileError(folder, QString::fromStdString(error.message()));
    }
}

} // namespace

QFileInfoList listFolder(const QString& folder) {
    std::error_code error;
    const auto children = childrenOf(QFileInfo(folder).filesystemFilePath(), error);
    if (error && error != std::errc::no_such_file_or_directory) {
        throw FileError(folder, QString::fromStdString(error.message()));
    }
    QFileInfoList entries;
    for (const auto& child : children) {
        entries.append(QFileInfo(child));
    }
    return entries;
}

QList<FolderEntry> listFolderEntries(const QString& folder) {
    QList<FolderEntry> entries;
    forEachChild(folder, [&entries](const QFileInfo& info, FolderEntry::Kind kind) {
        entries.append({.name = info.fileName(), .path = info.filePath(), .kind = kind});
    });
    return entries;
}

void forEachPlainFileName(const QString& folder, const std::function<void(const QString&)>& take) {
    forEachChild(folder, [&take](const QFileInfo& info, FolderEntry::Kind kind) {
        if (kind == FolderEntry::Kind::file) {
            take(info.fileName());
        }
    });
}

qint64 sumDirectoryBytes(const QString& folder) {
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                       QDirIterator::Subdirectories);
    qint64 bytes = 0;
    while (files.hasNext()) {
        bytes += files.nextFileInfo().size();
    }
    return bytes;
}

QCoro::Task<qint64> calculateDirectorySize(QString folder) {
    co_return co_await offThreadInBackground([folder] { return sumDirectoryBytes(folder); });
}

bool isSameFolder(const QString& a, const QString& b) {
    if (QDir::cleanPath(a) == QDir::cleanPath(b)) {
        return true;
    }
    const QString real = QFileInfo(a).canonicalFilePath();
    return !real.isEmpty() && real == QFileInfo(b).canonicalFilePath();
}

std::optional<QString> linkOnTheWay(const QString& base, const QString& path) {
    const QString top = QDir::cleanPath(base);
    const QString target = QDir::cleanPath(path);
    if (!target.startsWith(top + u'/') && !(top.endsWith(u'/') && target.startsWith(top))) {
        return target;
    }
    QString way = top;
    for (const QString& segment : target.sliced(top.size()).split(u'/', Qt::SkipEmptyParts)) {
        way = QDir::cleanPath(way + u'/' + segment);
        const QFileInfo entry(way);
        if (entry.isSymbolicLink() || entry.isJunction()) {
            return way;
        }
        if (!entry.exists()) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

void deleteFileQuietly(const QString& path) {
    if (const auto file = deletablePath(path); file && !isRealFolder(*file)) {
        std::error_code ignored;
        fs::remove(*file, ignored);
    }
}

void deleteTreeQuietly(const QString& path) {
    if (const auto root = deletablePath(path)) {
        deleteChildren(*root);
        std::error_code ignored;
        fs::remove(*root, ignored);
    }
}

void emptyFolderQuietly(const QString& folder) {
    if (const auto root = deletablePath(folder)) {
        deleteChildren(*root);
    }
}

} // namespace orvel
