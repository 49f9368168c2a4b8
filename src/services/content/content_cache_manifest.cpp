#include "services/content/content_cache_manifest.h"

#include "services/resource_root/resource_contents.h"
#include "utils/files.h"
#include "utils/json.h"
#include "utils/json_member_stream.h"
#include "utils/json_parser.h"
#include "utils/literals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>

namespace orvel {
namespace {

/// Far above what 20,000 files need.
constexpr qint64 maxManifestBytes = 256LL * 1024 * 1024;
/// Far above a whole library's twelve thousand files, and below what a document of nothing but
/// separators would ask room for.
constexpr qsizetype maxEntriesMadeRoomFor = 100'000;

QString normalized(const QString& path) {
    return QDir::cleanPath(QString(path).replace(u'\\', u'/'));
}

bool isStrictlyInside(const QString& path, const QString& folder) {
    const QString root = normalized(folder);
    const QString candidate = normalized(path);
    return candidate.size() > root.size() + 1 && candidate.startsWith(root + u'/');
}

/// Qt takes a leading ":" for one of its resources, which no stored path names.
bool isPlatformAbsolute(const QString& path) {
    return !path.startsWith(u':') && QDir::isAbsolutePath(path);
}

QString joined(const QString& root, const QStringList& segments) {
    return QDir::cleanPath(root + u'/' + segments.join(u'/'));
}

} // namespace

std::optional<QString> contentCacheTailFromAbsolutePath(const QString& path) {
    for (const QString& marker : {u"content_cache/"_s, u"content_cache\\"_s}) {
        if (const qsizetype at = path.indexOf(marker); at >= 0) {
            return path.sliced(at + marker.size());
        }
    }
    return std::nullopt;
}

bool manifestStoredPathEscapes(const QString& path) {
    // Segment by segment in place: a manifest's load asks this of thousands of paths.
    qsizetype start = 0;
    for (qsizetype at = 0; at <= path.size(); ++at) {
        if (at == path.size() || path[at] == u'/' || path[at] == u'\\') {
            if (at - start == 2 && path[start] == u'.' && path[start + 1] == u'.') {
                return true;
            }
            start = at + 1;
        }
    }
    return false;
}

std::optional<QStringList> manifestStoredPathSegments(const QString& path) {
    if (path.isEmpty() || manifestStoredPathEscapes(path)) {
        return std::nullopt;
    }
    QStringList segments;
    for (const QString& segment : QString(path).replace(u'\\', u'/').split(u'/')) {
        if (!segment.isEmpty() && segment != u".") {
            segments.append(segment);
        }
    }
    return segments;
}

bool looksLikeWindowsAbsolutePath(const QString& path) {
    // A drive letter, a colon, then a slash or a backslash.
    const auto isAsciiLetter = [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    };
    return path.size() >= 3 && isAsciiLetter(path[0]) && path[1] == u':' &&
           (path[2] == u'/' || path[2] == u'\\');
}

std::optional<QString> resolveContentCacheManifestLocalPath(const QString& stored,
                                                            const QString& cacheRoot) {
    if (stored.isEmpty() || manifestStoredPathEscapes(stored)) {
        return std::nullopt;
    }
    const QString root = normalized(cacheRoot);
    std::optional<QStringList> segments;
    if (isPlatformAbsolute(stored) || looksLikeWindowsAbsolutePath(stored)) {
        if (isPlatformAbsolute(stored) && isStrictlyInside(stored, root)) {
            return normalized(stored);
        }
        const auto tail = contentCacheTailFromAbsolutePath(stored);
        if (!tail) {
            return std::nullopt;
        }
        segments = manifestStoredPathSegments(*tail);
    } else {
        segments = manifestStoredPathSegments(stored);
    }
    if (!segments || segments->isEmpty()) {
        return std::nullopt;
    }
    const QString path = joined(root, *segments);
    return isStrictlyInside(path, root) ? std::make_optional(path) : std::nullopt;
}

QString manifestPathToStoredRelative(const QString& path) {
    const auto segments = manifestStoredPathSegments(path);
    if (path.isEmpty() || !segments || segments->isEmpty()) {
        return path;
    }
    return segments->join(u'/');
}

QString storedManifestPath(const QString& absolutePath, const QString& cacheRoot) {
    QString relative;
    if (isStrictlyInside(absolutePath, cacheRoot)) {
        relative = QDir(normalized(cacheRoot)).relativeFilePath(normalized(absolutePath));
    } else if (const auto tail = contentCacheTailFromAbsolutePath(absolutePath)) {
        relative = *tail;
    } else {
        relative = QFileInfo(normalized(absolutePath)).fileName();
    }
    const QString stored = manifestPathToStoredRelative(relative);
    // A first folder such as "c:" would read back as a drive of Windows, which names nothing here.
    return looksLikeWindowsAbsolutePath(stored) ? u"./"_s + stored : stored;
}

bool storedManifestPathChanges(const QString& stored, const QString& resolved,
                               const QString& cacheRoot) {
    const bool isRelative = !isPlatformAbsolute(stored) && !looksLikeWindowsAbsolutePath(stored);
    if (!isRelative || !QDir::isAbsolutePath(cacheRoot)) {
        return storedManifestPath(resolved, cacheRoot) != stored;
    }
    // Such a path resolves to its own segments below the root, which are what is written back:
    // it stays as it is unless it has a backslash, an empty segment or a "." one.
    if (stored.isEmpty() || stored.contains(u'\\')) {
        return true;
    }
    return std::ranges::any_of(QStringView(stored).tokenize(u'/'), [](QStringView segment) {
        return segment.isEmpty() || segment == u".";
    });
}

std::optional<QString> storedRelativeManifestPath(const QString& stored, const QString& cacheRoot) {
    const bool isRelative = !isPlatformAbsolute(stored) && !looksLikeWindowsAbsolutePath(stored);
    if (isRelative && QDir::isAbsolutePath(cacheRoot) && !manifestStoredPathEscapes(stored) &&
        !storedManifestPathChanges(stored, stored, cacheRoot)) {
        // Its own segments below the root, as the cache writes its paths: nothing to make anew.
        return stored;
    }
    const auto resolved = resolveContentCacheManifestLocalPath(stored, cacheRoot);
    return resolved ? std::make_optional(storedManifestPath(*resolved, cacheRoot)) : std::nullopt;
}

namespace {

/// The entries of a manifest, taken in member by member: a whole library's manifest as one tree
/// would take several times the memory of the entries that it becomes.
class ManifestEntries {
public:
    explicit ManifestEntries(const std::optional<QString>& resolveAgainst)
        : _resolveAgainst(resolveAgainst) {}

    void reserve(qsizetype count) { _entries.reserve(count); }

    bool take(std::string_view key, const Json& value) {
        auto entry = CacheEntry::tryParse(value, _times);
        if (!entry) {
            _readable = false;
            return false;
        }
        QString name = jsonText(key);
        if (_resolveAgainst) {
            const auto path =
                resolveContentCacheManifestLocalPath(entry->localPath, *_resolveAgainst);
            if (!path) {
                // Of a repeated key the last value holds, and this one names nothing.
                _entries.remove(name);
                return true;
            }
            entry->localPath = *path;
        }
        // The key is the entry's own address, which the two then share.
        if (name == entry->url) {
            name = entry->url;
        }
        _entries.insert(name, std::move(*entry));
        return true;
    }

    [[nodiscard]] std::optional<CacheManifest> result(bool readAsObject) {
        return readAsObject && _readable ? std::make_optional(std::move(_entries)) : std::nullopt;
    }

private:
    const std::optional<QString>& _resolveAgainst;
    CacheManifest _entries;
    TimestampReader _times;
    bool _readable = true;
};

} // namespace

std::optional<CacheManifest>
parseContentCacheManifest(QByteArrayView bytes, const std::optional<QString>& resolveAgainst) {
    ManifestEntries entries(resolveAgainst);
    try {
        return entries.result(
            readJsonMembers(bytes, [&entries](std::string_view key, const Json& value) {
                return entries.take(key, value);
            }));
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

std::optional<CacheManifest>
readContentCacheManifest(const QString& path, const std::optional<QString>& resolveAgainst) {
    // Opening a pipe put in the file's place would wait for a writer that never comes.
    if (!QFileInfo(path).isFile()) {
        return std::nullopt;
    }
    // Piece by piece as the file is read, so that its megabytes of text are never held beside the
    // entries that they become; and counted first, so that the map of entries is made once at its
    // size: grown step by step, it would leave its earlier copies behind.
    const auto readBounded = [&path](const std::function<void(QByteArrayView)>& consume) {
        qint64 size = 0;
        readFileInChunks(path, [&](QByteArrayView chunk) {
            size += chunk.size();
            if (size > maxManifestBytes) {
                throw FileError(path, u"The file is larger than %1 bytes"_s.arg(maxManifestBytes));
            }
            consume(chunk);
        });
    };
    ManifestEntries entries(resolveAgainst);
    JsonMemberStream members(
        [&entries](std::string_view key, const Json& value) { return entries.take(key, value); });
    try {
        JsonSeparatorScanner counter;
        readBounded([&counter](QByteArrayView chunk) { counter.scan(chunk); });
        entries.reserve(std::min(counter.separators() + 1, maxEntriesMadeRoomFor));
        readBounded([&members](QByteArrayView chunk) { members.feed(chunk); });
        return entries.result(members.finish());
    } catch (const FileError&) {
        return std::nullopt;
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

QByteArray serializeStoredContentCacheManifest(const CacheManifest& entries) {
    // Entry by entry, which gives the bytes of the whole object written at once without holding
    // its tree.
    QByteArray bytes;
    bytes.append('{');
    for (const auto& [key, entry] : entries) {
        if (bytes.size() > 1) {
            bytes.append(',');
        }
        bytes.append(toJsonBytes(Json(key.toStdString())));
        bytes.append(':');
        bytes.append(toJsonBytes(entry.toJson()));
    }
    bytes.append('}');
    return bytes;
}

QByteArray serializeContentCacheManifest(const CacheManifest& entries, const QString& cacheRoot) {
    CacheManifest stored;
    for (const auto& [key, entry] : entries) {
        CacheEntry written = entry;
        written.localPath = storedManifestPath(entry.localPath, cacheRoot);
        stored.insert(key, std::move(written));
    }
    return serializeStoredContentCacheManifest(stored);
}

QString stagedContentCacheManifestPath(const QString& manifestPath) {
    return manifestPath + u".tmp"_s;
}

void replaceContentCacheManifest(const QByteArray& bytes, const QString& manifestPath) {
    const QString staged = stagedContentCacheManifestPath(manifestPath);
    writeFileDurably(staged, bytes);
    // In one step where the system can, so that no moment is left without a manifest.
    try {
        renameDurably(staged, manifestPath);
        return;
    } catch (const FileError&) {
        if (!QFile::exists(staged)) {
            return;
        }
    }
    QFile::remove(manifestPath);
    renameDurably(staged, manifestPath);
}

void writeContentCacheManifest(const CacheManifest& entries, const QString& cacheRoot,
                               const QString& manifestPath) {
    replaceContentCacheManifest(serializeContentCacheManifest(entries, cacheRoot), manifestPath);
}

namespace {

/// The entries of the cache in `cacheRoot` as its own load finds them: a kill between the staged
/// write and its rename, or a manifest cut short, leaves the whole list in the staged file.
CacheManifest entriesOfCache(const QString& cacheRoot) {
    const QString manifest = QDir(cacheRoot).filePath(contentCacheManifestName.toString());
    auto read = readContentCacheManifest(manifest, cacheRoot);
    if (!read) {
        read = readContentCacheManifest(stagedContentCacheManifestPath(manifest), cacheRoot);
    }
    return read.value_or(CacheManifest());
}

} // namespace

void mergeResourceContentCacheManifests(const QString& destinationRoot, const QString& sourceRoot) {
    const QString sourceCache = QDir(sourceRoot).filePath(contentCacheFolder.toString());
    const QString destinationCache = QDir(destinationRoot).filePath(contentCacheFolder.toString());
    const QString manifestName = contentCacheManifestName.toString();
    const CacheManifest source = entriesOfCache(sourceCache);
    CacheManifest merged = entriesOfCache(destinationCache);
    if (source.isEmpty() && merged.isEmpty()) {
        return;
    }
    for (const auto& [key, entry] : source) {
        // By its place in the source's cache: the folders above that may hold a "content_cache"
        // of their own, where the path's first one would lead astray.
        if (const auto path = resolveContentCacheManifestLocalPath(
                storedManifestPath(entry.localPath, sourceCache), destinationCache)) {
            CacheEntry moved = entry;
            moved.localPath = *path;
            merged.insert(key, moved);
        }
    }
    ensureFolder(destinationCache);
    writeContentCacheManifest(merged, destinationCache,
                              QDir(destinationCache).filePath(manifestName));
}

} // namespace orvel
