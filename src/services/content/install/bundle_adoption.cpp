#include "services/content/install/bundle_adoption.h"

#include "models/content/catalog_entry.h"
#include "platform/folders/folder_handle.h"
#include "services/content/install/content_bundle_layout.h"
#include "services/resource_root/resource_contents.h"
#include "utils/async.h"
#include "utils/json.h"
#include "utils/json_codec.h"
#include "utils/literals.h"
#include "utils/text.h"

#include <QDir>
#include <QThreadPool>
#include <QtConcurrentMap>

#include <memory>
#include <span>

namespace orvel {
namespace {

constexpr int maxBookFolders = 4096;
constexpr qsizetype maxVersionLength = 64;
/// Each language folder that the walk keeps open holds a descriptor until the scan ends: a card of
/// many small folders must not use up those of the whole application. Beyond these, a book's folder
/// is found by its path.
constexpr int maxHeldFolders = 64;
constexpr QStringView manifestName = u"manifest.json";
/// Manifests read by one worker at a time in a scan that does not block.
constexpr size_t booksPerSlice = 64;

/// The folders among the entries of a listing, which names a link as such and so never enters
/// one. A folder that cannot be listed holds none.
std::vector<FolderHandle::Entry> childFolders(FolderHandle& folder) {
    std::vector<FolderHandle::Entry> folders;
    for (FolderHandle::Entry& entry :
         folder.entries().value_or(std::vector<FolderHandle::Entry>())) {
        if (entry.kind == FolderHandle::Entry::Kind::folder) {
            folders.push_back(std::move(entry));
        }
    }
    return folders;
}

/// Whether a book folder holds "manifest.json" and a payload beside it: at least one file of
/// another name, sub-folders aside, and no file that a move of the root is still copying, since
/// the bundle is not whole until it has its name. A folder that cannot be listed holds neither.
/// One listing answers, so a book costs no call on its manifest before the read.
bool hasManifestAndPayload(FolderHandle& folder) {
    bool hasManifest = false;
    bool hasPayload = false;
    bool isBeingCopied = false;
    const bool listed = folder.visitEntries([&](const FolderHandle::Entry& entry) {
        if (entry.name.endsWith(migratingFileSuffix)) {
            isBeingCopied = true;
        } else if (entry.name != manifestName) {
            hasPayload |= entry.kind == FolderHandle::Entry::Kind::file;
        } else if (entry.kind == FolderHandle::Entry::Kind::file) {
            hasManifest = true;
        } else if (entry.kind == FolderHandle::Entry::Kind::link) {
            // The manifest may be reached through a link, the payload not.
            hasManifest = folder.holdsFile(entry.name);
        }
        return !isBeingCopied;
    });
    return listed && hasManifest && hasPayload && !isBeingCopied;
}

/// An integer, or a text holding one, within the range of book numbers. A real is none, even a
/// whole one: the layout writes book numbers as integers.
std::optional<qint64> manifestBookNumber(const Json& value) {
    if (value.is_number_float()) {
        return std::nullopt;
    }
    return readOutsideInteger(
        value, {.lowest = lowestBundleBookNumber, .highest = highestBundleBookNumber});
}

std::optional<QString> text(const Json& manifest, const char* key) {
    const auto found = manifest.find(key);
    return found != manifest.end() && found->is_string()
               ? std::optional(trim(QString::fromStdString(found->get<std::string>())))
               : std::nullopt;
}

/// A book folder that the walk found, with the names that its manifest must agree with. It is
/// opened through its language folder where the walk kept that open, so that its path is not
/// walked again for each book.
struct BookFolder {
    std::shared_ptr<const FolderHandle> languageFolder;
    QString languagePath;
    QString name;
    qint64 number = 0;
    QString language;
    QString publisher;
};

std::optional<FolderHandle> openBookFolder(const BookFolder& book) {
    if (book.languageFolder) {
        return book.languageFolder->openFolder(book.name);
    }
    const auto languageFolder = FolderHandle::open(book.languagePath);
    return languageFolder ? languageFolder->openFolder(book.name) : std::nullopt;
}

std::optional<AdoptableBundle> adoptOne(const BookFolder& book) {
    auto folder = openBookFolder(book);
    if (!folder || !hasManifestAndPayload(*folder)) {
        return std::nullopt;
    }
    // Reading stops past the largest manifest allowed, and an empty one parses as nothing.
    const auto bytes = folder->readFile(manifestName.toString(), maxContentBundleManifestBytes);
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
    const auto number = manifest->contains("bookNumber")
                            ? manifestBookNumber((*manifest)["bookNumber"])
                            : std::nullopt;
    if (lowerPublisher != book.publisher.toLower() || *languageCode != book.language ||
        number != book.number || isUnsafeContentBundleSegment(lowerPublisher) ||
        isUnsafeContentBundleSegment(*languageCode)) {
        return std::nullopt;
    }
    return AdoptableBundle{.id = contentBundleCatalogId(lowerPublisher, *languageCode, book.number),
                           .version = *version};
}

QString bundlesFolderIn(const QString& root) {
    return QDir::cleanPath(root + u'/' + contentBundlesFolder.toString());
}

/// The book folders of a root to examine, in the order they are listed, up to the most that a
/// scan examines.
std::vector<BookFolder> bookFoldersIn(const QString& root) {
    std::vector<BookFolder> books;
    const QString bundles = bundlesFolderIn(root);
    // A link in the bundles folder's place leads out of the root, as the links below it do.
    const auto rootFolder = FolderHandle::open(root);
    auto top = rootFolder ? rootFolder->openFolder(contentBundlesFolder.toString()) : std::nullopt;
    if (!top) {
        return books;
    }
    int counted = 0;
    int heldFolders = 0;
    for (const FolderHandle::Entry& publisher : childFolders(*top)) {
        auto publisherFolder = isUnsafeContentBundleSegment(publisher.name)
                                   ? std::nullopt
                                   : top->openFolder(publisher.name);
        if (!publisherFolder) {
            continue;
        }
        for (const FolderHandle::Entry& language : childFolders(*publisherFolder)) {
            auto opened = isUnsafeContentBundleSegment(language.name)
                              ? std::nullopt
                              : publisherFolder->openFolder(language.name);
            if (!opened) {
                continue;
            }
            const std::vector<FolderHandle::Entry> bookFolders = childFolders(*opened);
            std::shared_ptr<const FolderHandle> languageFolder;
            if (!bookFolders.empty() && heldFolders < maxHeldFolders) {
                languageFolder = std::make_shared<const FolderHandle>(std::move(*opened));
                ++heldFolders;
            }
            const QString languagePath = bundles + u'/' + publisher.name + u'/' + language.name;
            for (const FolderHandle::Entry& book : bookFolders) {
                if (++counted > maxBookFolders) {
                    return books;
                }
                const auto number = parseInt64(book.name);
                if (isUnsafeContentBundleSegment(book.name) || !number ||
                    *number < lowestBundleBookNumber || *number > highestBundleBookNumber ||
                    !QDir::cleanPath(languagePath + u'/' + book.name).startsWith(bundles + u'/')) {
                    continue;
                }
                books.push_back({.languageFolder = languageFolder,
                                 .languagePath = languagePath,
                                 .name = book.name,
                                 .number = *number,
                                 .language = language.name,
                                 .publisher = publisher.name});
            }
        }
    }
    return books;
}

QList<AdoptableBundle> adoptEach(std::span<const BookFolder> books) {
    QList<AdoptableBundle> found;
    for (const BookFolder& book : books) {
        if (auto bundle = adoptOne(book)) {
            found.append(std::move(*bundle));
        }
    }
    return found;
}

} // namespace

QList<AdoptableBundle> adoptableBundlesIn(const QString& root) {
    // The folders are walked in order, and the manifests, one read each, on workers of the scan's
    // own. Its callers block a worker of the shared pool, and where that pool has no other worker
    // free, as on a computer of one processor, manifests queued there would never be read.
    QThreadPool readers;
    const auto results = QtConcurrent::blockingMapped<QList<std::optional<AdoptableBundle>>>(
        &readers, bookFoldersIn(root), adoptOne);
    QList<AdoptableBundle> found;
    for (const std::optional<AdoptableBundle>& bundle : results) {
        if (bundle) {
            found.append(*bundle);
        }
    }
    return found;
}

QCoro::Task<QList<AdoptableBundle>> findAdoptableBundles(QString root) {
    const auto books = std::make_shared<const std::vector<BookFolder>>(
        co_await offThread([root] { return bookFoldersIn(root); }));
    // Each slice goes to the first worker that is free, so the manifests spread over all of them
    // even when the scan starts while some are busy: a whole library holds more than a thousand,
    // and the window waits for them.
    std::vector<QCoro::Task<QList<AdoptableBundle>>> slices;
    for (size_t first = 0; first < books->size(); first += booksPerSlice) {
        slices.push_back(offThread([books, first] {
            return adoptEach(std::span(*books).subspan(first).first(
                std::min(booksPerSlice, books->size() - first)));
        }));
    }
    QList<AdoptableBundle> found;
    for (QCoro::Task<QList<AdoptableBundle>>& slice : slices) {
        found.append(co_await std::move(slice));
    }
    co_return found;
}

} // namespace orvel
