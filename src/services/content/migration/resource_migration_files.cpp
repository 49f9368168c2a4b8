#include "services/content/migration/resource_migration_files.h"

#include "services/content/content_cache_manifest.h"
#include "services/resource_root/resource_contents.h"
#include "services/resource_root/resource_storage_state.h"
#include "utils/files.h"
#include "utils/folder_tree.h"
#include "utils/hash.h"
#include "utils/literals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orvel::migration_files {
namespace {

constexpr qint64 largestCardFile = 4'294'967'295;
constexpr qint64 internalHeadroomBytes = 512 * 1024 * 1024;

void collectFiles(const QString& folder, const QString& root, QStringList& files) {
    for (const QFileInfo& entry : listFolder(folder)) {
        if (entry.isSymLink()) {
            continue;
        }
        // A name of bytes that no text reads cannot be opened by the name that the listing gives:
        // the copy would pass it over, and the source's deletion would take it all the same.
        if (!entry.exists()) {
            throw FileError(entry.filePath(), u"The name cannot be read"_s);
        }
        if (entry.isDir()) {
            collectFiles(entry.filePath(), root, files);
        } else if (entry.isFile() && !entry.fileName().endsWith(migratingFileSuffix) &&
                   !isContentCacheManifestRelative(QDir(root).relativeFilePath(entry.filePath()))) {
            files.append(entry.filePath());
        }
    }
}

/// Whether something at the destination stands where the copy must put a folder on the way to
/// `relativePath`, or a folder where it must put the file.
bool blockedAtDest(const QString& dest, const QString& relativePath) {
    QString way = dest;
    const QStringList segments = relativePath.split(u'/', Qt::SkipEmptyParts);
    for (qsizetype index = 0; index < segments.size(); ++index) {
        way += u'/' + segments[index];
        const QFileInfo entry(way);
        if (!entry.exists()) {
            return false;
        }
        if (entry.isDir() == (index == segments.size() - 1)) {
            return true;
        }
    }
    return false;
}

/// The content folder of `source` that `dest` lies in, links on the way resolved; none when it
/// lies in none.
std::optional<QString> contentFolderHolding(const QString& source, const QString& dest) {
    const QFileInfo place(dest);
    QString resolved = place.canonicalFilePath();
    if (resolved.isEmpty()) {
        const QString parent = QFileInfo(place.absolutePath()).canonicalFilePath();
        if (parent.isEmpty()) {
            return std::nullopt;
        }
        resolved = parent + u'/' + place.fileName();
    }
    for (const QStringView folder : resourceContentFolders) {
        const auto entry = ownRootEntry(source, folder);
        const QString content = entry ? entry->canonicalFilePath() : QString();
        if (!content.isEmpty() && (resolved + u'/').startsWith(content + u'/')) {
            return folder.toString();
        }
    }
    return std::nullopt;
}

} // namespace

void WorkerSignals::throwIfStopped() const {
    switch (Stop(stop.load())) {
    case Stop::none:
        return;
    case Stop::cancel:
        throw MigrationCancelled();
    case Stop::wipe:
        throw ResourceStorageWipeInterrupt();
    }
}

bool isOutsideRoot(const QString& relativePath) {
    return relativePath.startsWith(u".."_s) || QDir::isAbsolutePath(relativePath);
}

QStringList resourceFiles(const QString& root) {
    QStringList files;
    try {
        for (const QStringView folder : resourceContentFolders) {
            if (const auto entry = ownRootEntry(root, folder); entry && entry->isDir()) {
                collectFiles(entry->filePath(), root, files);
            }
        }
    } catch (const FileError& error) {
        throw ScanFailure(error.what());
    }
    for (const QStringView name : regenerableResourceFiles) {
        if (const auto entry = ownRootEntry(root, name); entry && entry->isFile()) {
            files.append(entry->filePath());
        }
    }
    return files;
}

QStringList Plan::copies() const {
    QStringList paths;
    for (const FileOp& op : ops) {
        if (!op.skip && !op.replaces) {
            paths.append(op.relativePath);
        }
    }
    return paths + cacheListsMade;
}

namespace {

/// The media cache's list and its staged form, as far as `dest` lacks them: the move's merge makes
/// what is missing, and taking the move back removes just that.
QStringList cacheListsMissingAt(const QString& dest) {
    const QString cacheList =
        contentCacheFolder.toString() + u'/' + contentCacheManifestName.toString();
    QStringList missing;
    for (const QString& list : {cacheList, stagedContentCacheManifestPath(cacheList)}) {
        if (!QFileInfo::exists(QDir(dest).filePath(list))) {
            missing.append(list);
        }
    }
    return missing;
}

} // namespace

Plan makePlan(const QString& source, const QString& dest, ResourceStorageKind kind,
              std::optional<qint64> freeBytes) {
    Plan plan;
    // A copy there would land among the files that it copies: checking it against them could
    // never succeed, after filling the disk with a second copy of everything.
    if (const auto folder = contentFolderHolding(source, dest)) {
        plan.refusal = ResourceMigrationStatus::refusedInsideContent;
        plan.detail = *folder;
        return plan;
    }
    for (const QString& file : resourceFiles(source)) {
        const QString relative = QDir(source).relativeFilePath(file);
        if (isOutsideRoot(relative)) {
            continue;
        }
        const qint64 size = QFileInfo(file).size();
        const QString name = QFileInfo(file).fileName();
        if (kind != ResourceStorageKind::internal && size > largestCardFile) {
            plan.refusal = ResourceMigrationStatus::refusedFileTooLarge;
            plan.requiredBytes = size;
            plan.detail = name;
            return plan;
        }
        const QFileInfo existing(QDir(dest).filePath(relative));
        // A link at the destination, at whatever level, might lead the copy, and the clean-up
        // after it, out of the root; a file in a folder's place, or a folder in a file's, would
        // stop the copy half-way: the place holds something other than what is moved there.
        if (linkOnTheWay(dest, existing.filePath()) || blockedAtDest(dest, relative)) {
            plan.refusal = ResourceMigrationStatus::refusedConflict;
            plan.detail = name;
            return plan;
        }
        if (existing.exists() && !isRegenerableResourceRootFile(relative)) {
            if (existing.size() != size) {
                plan.refusal = ResourceMigrationStatus::refusedConflict;
                plan.detail = name;
                return plan;
            }
            plan.ops.append({.relativePath = relative, .size = size, .skip = true});
            continue;
        }
        plan.ops.append({.relativePath = relative, .size = size, .replaces = existing.exists()});
        plan.totalBytes += size;
    }
    plan.cacheListsMade = cacheListsMissingAt(dest);
    if (freeBytes) {
        const qint64 needed =
            plan.totalBytes + (kind == ResourceStorageKind::internal ? internalHeadroomBytes : 0);
        if (*freeBytes < needed) {
            plan.refusal = ResourceMigrationStatus::refusedSpace;
            plan.requiredBytes = needed;
            plan.availableBytes = freeBytes;
        }
    }
    return plan;
}

void copyOne(const QString& from, const QString& to, WorkerSignals& control) {
    if (!QFileInfo::exists(from)) {
        throw FileError(from, u"source missing"_s);
    }
    const QString temporary = to + migratingFileSuffix.toString();
    // Made here, so that the new folder's name is durable too once the file is in place.
    ensureFolder(QFileInfo(to).absolutePath());
    QFile::remove(temporary);
    try {
        // A full card may take only part of a chunk without a word; the writer tells of that.
        writeFileUnsynced(temporary, [&](QIODevice& output) {
            readFileInChunks(from, [&](QByteArrayView chunk) {
                control.throwIfStopped();
                if (output.write(chunk.data(), chunk.size()) != chunk.size()) {
                    throw FileError(temporary, output.errorString());
                }
                control.doneBytes += chunk.size();
            });
        });
        moveFileDurably(temporary, to);
    } catch (...) {
        QFile::remove(temporary);
        throw;
    }
}

QString hashOf(const QString& path, WorkerSignals& control) {
    Hasher hasher;
    readFileInChunks(path, [&](QByteArrayView chunk) {
        control.throwIfStopped();
        hasher.add(chunk);
    });
    return hasher.hexDigest();
}

} // namespace orvel::migration_files
