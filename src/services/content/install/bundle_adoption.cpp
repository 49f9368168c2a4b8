#include "services/content/install/bundle_adoption.h"

#include "services/content/install/content_bundle_layout.h"
#include "services/resource_root/resource_contents.h"
#include "utils/files.h"
#include "utils/folder_tree.h"
#include "utils/json.h"
#include "utils/literals.h"
#include "utils/text.h"

#include <QDir>
#include <QtConcurrentMap>

namespace orvel {
namespace {

constexpr qint64 maxManifestBytes = 1024 * 1024;
constexpr int maxBookFolders = 4096;
constexpr qsizetype maxVersionLength = 64;
constexpr QStringView manifestName = u"manifest.json";

QList<FolderEntry> childDirectories(const QString& folder) {
    QList<FolderEntry> folders;
    try {
        for (FolderEntry& entry : listFolderEntries(folder)) {
            if (entry.kind == FolderEntry::Kind::folder) {
                folders.append(std::move(entry));
            }
        }
    } catch (const FileError&) {
        // A folder that cannot be listed counts as empty.
    }
    return folders;
}

/// Whether a book folder holds "manifest.json" and a payload beside it: at least one file of
/// another name, sub-folders aside. A folder that cannot be listed holds neither. One listing
/// answers both, so a book costs no call on its manifest before the read.
bool hasManifestAndPayload(const QString& folder) {
    bool hasManifest = false;
    bool hasPayload = false;
    try {
        for (const FolderEntry& entry : listFolderEntries(folder)) {
            if (entry.name != manifestName) {
                hasPayload |= entry.kind == FolderEntry::Kind::file;
            } else if (entry.kind == FolderEntry::Kind::file) {
                hasManifest = true;
            } else if (entry.kind == FolderEntry::Kind::link) {
                // The manifest may be reached through a link, the payload not.
                hasManifest = QFileInfo(entry.path).isFile();
            }
        }
    } catch (const FileError&) {
        return false;
    }
    return hasManifest && hasPayload;
}

std::optional<qint64> manifestBookNumber(const Json& value) {
    if (value.is_number_integer()) {
        return value.get<qint64>();
    }
    if (!value.is_string()) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 number = trim(QString::fromStdString(value.get<std::string>())).toLongLong(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

std::optional<QString> text(const Json& manifest, const char* key) {
    const auto found = manifest.find(key);
    return found != manifest.end() && found->is_string()
               ? std::optional(trim(QString::fromStdString(found->get<std::string>())))
               : std::nullopt;
}

std::optional<AdoptableBundle> adoptOne(const QString& bookFolder, qint64 bookNumber,
                                        const QString& languageFolder,
                                        const QString& publisherFolder) {
    if (!hasManifestAndPayload(bookFolder)) {
        return std::nullopt;
    }
    // Reading stops past the largest manifest allowed, and an empty one parses as nothing.
    const auto bytes = tryReadFile(bookFolder + u'/' + manifestName.toString(), maxManifestBytes);
    const auto manifest =
        bytes && !bytes->isEmpty() ? tryParseJson(QByteArrayView(*bytes)) : std::nullopt;
    if (!manifest || !manifest->is_object()) {
        return std::nullopt;
    }
    const auto version = text(*manifest, "version");
    const auto publisher = text(*manifest, "publisher");
    const auto languageCode = text(*manifest, "languageCode");
    if (!version || version->isEmpty() || version->size() > maxVersionLength || !publisher ||
        !languageCode) {
        return std::nullopt;
    }
    const QString lowerPublisher = publisher->toLower();
    const auto book = manifest->contains("bookNumber")
                          ? manifestBookNumber((*manifest)["bookNumber"])
                          : std::nullopt;
    if (lowerPublisher != publisherFolder.toLower() || *languageCode != languageFolder ||
        book != bookNumber || isUnsafeContentBundleSegment(lowerPublisher) ||
        isUnsafeContentBundleSegment(*languageCode)) {
        return std::nullopt;
    }
    return AdoptableBundle{.id = u"%1-%2-%3"_s.arg(lowerPublisher, *languageCode).arg(bookNumber),
                           .version = *version};
}

/// A book folder that the walk found, with the names that its manifest must agree with.
struct BookFolder {
    QString path;
    qint64 number = 0;
    QString language;
    QString publisher;
};

QList<AdoptableBundle> adoptAll(const QList<BookFolder>& books) {
    const auto results = QtConcurrent::blockingMapped<QList<std::optional<AdoptableBundle>>>(
        books, [](const BookFolder& book) {
            return adoptOne(book.path, book.number, book.language, book.publisher);
        });
    QList<AdoptableBundle> found;
    for (const std::optional<AdoptableBundle>& bundle : results) {
        if (bundle) {
            found.append(*bundle);
        }
    }
    return found;
}

} // namespace

QList<AdoptableBundle> adoptableBundlesIn(const QString& root) {
    const QString bundles = QDir::cleanPath(root + u'/' + contentBundlesFolder.toString());
    if (!QFileInfo(bundles).isDir()) {
        return {};
    }
    // The folders are walked in order, and the manifests, one read each, on all the pool's
    // workers: a whole library holds more than a thousand, and the shell waits for them.
    QList<BookFolder> books;
    int counted = 0;
    for (const FolderEntry& publisher : childDirectories(bundles)) {
        if (isUnsafeContentBundleSegment(publisher.name)) {
            continue;
        }
        for (const FolderEntry& language : childDirectories(publisher.path)) {
            if (isUnsafeContentBundleSegment(language.name)) {
                continue;
            }
            for (const FolderEntry& book : childDirectories(language.path)) {
                if (++counted > maxBookFolders) {
                    return adoptAll(books);
                }
                bool isNumber = false;
                const qint64 number = book.name.toLongLong(&isNumber);
                if (isUnsafeContentBundleSegment(book.name) || !isNumber ||
                    !QDir::cleanPath(book.path).startsWith(bundles + u'/')) {
                    continue;
                }
                books.append({.path = book.path,
                              .number = number,
                              .language = language.name,
                              .publisher = publisher.name});
            }
        }
    }
    return adoptAll(books);
}

} // namespace orvel
