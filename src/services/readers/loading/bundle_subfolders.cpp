/*
 * Finds the book folders of installed bundles on disk and reads their JSON, going down from
 * publisher to language to book. The steps build on each other: `bundleSubfolders` lists real
 * folders, `languageFolders` and `bookFolders` filter those lists, and `BookFolderWalk` passes the
 * books through a cache of parsed folders. A walk needs `visit` for each language folder first and
 * `finish` last.
 */
#include "services/readers/loading/bundle_subfolders.h"

#include "services/readers/loading/content_bundle_reader.h"
#include "utils/files.h"
#include "utils/folder_tree.h"
#include "utils/json.h"
#include "utils/json_codec.h"
#include "utils/literals.h"
#include "utils/text.h"

namespace orvel {
namespace {

bool isLink(const QFileInfo& info) {
    return info.isSymbolicLink() || info.isJunction();
}

} // namespace

bool isRealBundleFolder(const QString& path) {
    const QFileInfo info(path);
    return info.isDir() && !isLink(info);
}

bool isRealBundleFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && !isLink(info);
}

QStringList bundleSubfolders(const QString& folder) {
    QStringList names;
    if (!isRealBundleFolder(folder)) {
        return names;
    }
    for (const FolderEntry& entry : listFolderEntries(folder)) {
        if (entry.kind == FolderEntry::Kind::folder) {
            names.append(entry.name);
        }
    }
    names.sort();
    return names;
}

QStringList languageFolders(const QString& contentRoot, const QString& language) {
    QStringList folders;
    for (const QString& publisher : bundleSubfolders(contentRoot)) {
        const QString publisherFolder = contentRoot + u'/' + publisher;
        for (const QString& name : bundleSubfolders(publisherFolder)) {
            // The exact name is passed over here and added after the loop, which puts it last.
            // With folders " eng" and "eng" under one publisher, "eng" yields " eng" first and
            // then "eng".
            if (name != language && trim(name) == language) {
                folders.append(publisherFolder + u'/' + name);
            }
        }
        if (const QString exact = publisherFolder + u'/' + language; isRealBundleFolder(exact)) {
            folders.append(exact);
        }
    }
    return folders;
}

QList<BookFolder> bookFolders(const QString& languageFolder, const BookFolderRule& rule) {
    QList<BookFolder> books;
    for (const QString& name : bundleSubfolders(languageFolder)) {
        bool isNumber = false;
        const qint64 number = name.toLongLong(&isNumber);
        const QString folder = languageFolder + u'/' + name;
        // `toLongLong` clears `isNumber` for text and for a number too large for 64 bits. It
        // accepts leading zeros, so "01" and "1" are both book 1, and since names sort as text,
        // "10" comes before "2".
        if (!isNumber || (rule.positiveOnly && number <= 0) || !isRealBundleFolder(folder) ||
            !isRealBundleFile(folder + u"/manifest.json"_s) ||
            (!rule.dataFile.isEmpty() && !isRealBundleFile(folder + u'/' + rule.dataFile))) {
            continue;
        }
        books.append({.path = folder, .number = number});
    }
    return books;
}

Json readBundleJson(const QString& path) {
    // Downloaded or imported: within its bytes, it may still ask for gigabytes of values.
    return readBundleJson(path, mostOutsideJsonValues);
}

Json readBundleJson(const QString& path, std::size_t mostValues) {
    // A file larger than this is not content but damage.
    constexpr qint64 maxBundleFileBytes = 256LL * 1024 * 1024;
    // Asked before the read, because opening a link opens its target.
    if (isLink(QFileInfo(path))) {
        throw FileError(path, u"A link in a bundle may lead out of it"_s);
    }
    return parseJson(readFile(path, maxBundleFileBytes),
                     std::min(mostValues, mostOutsideJsonValues));
}

std::optional<Json> manifestOfType(const QString& folder, QStringView contentType) {
    Json manifest = readBundleJson(folder + u"/manifest.json"_s);
    const Json& type = jsonMember(manifest, "contentType");
    // The string test comes first, so that a value of another type counts as another kind of
    // bundle and never reaches the decode.
    if (!type.is_string() || decodeJson<QString>(type) != contentType) {
        return std::nullopt;
    }
    return manifest;
}

void BookFolderWalk::visit(const QString& languageFolder,
                           const std::function<Json(const QString& path)>& parse,
                           const std::function<void(const BookFolder& book, Json& parsed)>& use) {
    for (const BookFolder& book : bookFolders(languageFolder, _rule)) {
        _seen.insert(book.path);
        Json parsed = _folders.folder(book.path, [&] { return parse(book.path); });
        use(book, parsed);
    }
}

void BookFolderWalk::finish() {
    // `_seen` holds the same paths that `visit` used as cache keys. Calling this before every
    // language folder was visited would drop the rest, and the next scan would parse them again.
    _folders.keepOnly(_seen);
}

} // namespace orvel
