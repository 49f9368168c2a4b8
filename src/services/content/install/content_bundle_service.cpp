#include "services/content/install/content_bundle_service.h"

#include "platform/disk/disk_full.h"
#include "platform/folders/app_folders.h"
#include "platform/preferences/preference_store.h"
#include "providers/orvel_app_state.h"
#include "services/resource_root/resource_contents.h"
#include "services/resource_root/resource_root.h"
#include "services/resource_root/resource_storage_state.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/folder_tree.h"
#include "utils/json.h"
#include "utils/json_record.h"
#include "utils/literals.h"
#include "utils/text.h"
#include "utils/zip/zip_reader.h"

#include <QDir>
#include <QLoggingCategory>

#include <variant>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(logBundles, "orvel.content.bundles")

using namespace std::chrono_literals;

constexpr auto rootLookupLimit = 20s;
constexpr QStringView manifestName = u"manifest.json";

struct OpenedBundle {
    std::shared_ptr<ZipReader> archive;
    QByteArray manifest;
};

/// What an import needs of a bundle's manifest. A manifest may be megabytes, which take many
/// frames to read and to free, so it is read on a worker.
struct ReadManifest {
    bool isObject = false;
    bool marksAppOnly = false;
    bool namesAContentBundle = false;
    /// Or why they cannot be read, which counts only once the terms allow the bundle.
    std::variant<ContentBundleManifestKeys, std::exception_ptr> keys;
};

/// Other kinds of file carry a top-level manifest too (a sharing bundle does); one that names
/// neither a publisher nor a language is not this kind, which is no sign of damage.
bool namesAContentBundle(const Json& manifest) {
    return manifest.contains("publisher") || manifest.contains("languageCode");
}

ReadManifest readManifest(const QByteArray& bytes) {
    const Json manifest = parseJson(QByteArrayView(bytes));
    if (!manifest.is_object()) {
        return {};
    }
    ReadManifest read{.isObject = true,
                      .marksAppOnly = manifestMarksAppOnly(manifest),
                      .namesAContentBundle = namesAContentBundle(manifest)};
    try {
        read.keys = readContentBundleManifestKeys(manifest);
    } catch (const JsonError&) {
        read.keys = std::current_exception();
    }
    return read;
}

/// Reads the directory and the top-level manifest. None without a manifest.
std::optional<OpenedBundle> openBundle(const QString& zipPath) {
    auto archive = std::make_shared<ZipReader>(zipPath, outsideArchiveBounds.maxEntries);
    // Before a byte is inflated: a small archive may declare gigabytes or many thousands of files.
    validateToolExportBounds(*archive, outsideArchiveBounds);
    const ZipEntry* manifest = archive->find(manifestName);
    if (!manifest || !manifest->isFile) {
        return std::nullopt;
    }
    if (std::ranges::any_of(archive->entries(), &ZipEntry::isLink)) {
        throw ZipError("The archive holds a link");
    }
    QByteArray bytes = archive->read(*manifest, maxContentBundleManifestBytes);
    return OpenedBundle{.archive = std::move(archive), .manifest = std::move(bytes)};
}

/// The book folders below the content root, not following links, and whether some folder on the
/// way could not be listed: what it holds is unknown, not absent.
struct BookFolders {
    QStringList books;
    bool unlisted = false;
};

BookFolders bookFolders(const QString& contentRoot) {
    BookFolders found;
    const auto subfolders = [&found](const QString& folder, bool books) {
        QStringList inside;
        try {
            for (const QFileInfo& entry : listFolder(folder)) {
                // A bundle on its way in or out is not installed. Only a book folder is ever on
                // its way: a publisher or language of such a name is one like any other.
                if (entry.isDir() && !entry.isSymLink() &&
                    !(books && isBundleLeftoverName(entry.fileName()))) {
                    inside.append(entry.filePath());
                }
            }
        } catch (const FileError&) {
            found.unlisted = true;
        }
        return inside;
    };
    for (const QString& publisher : subfolders(contentRoot, false)) {
        for (const QString& language : subfolders(publisher, false)) {
            found.books.append(subfolders(language, true));
        }
    }
    return found;
}

} // namespace

std::optional<CatalogEntry> installedContentBundleEntry(const QString& bookFolder,
                                                        bool includeSize) {
    const auto bytes =
        tryReadFile(bookFolder + u'/' + manifestName.toString(), maxContentBundleManifestBytes);
    const auto manifest = bytes ? tryParseJson(QByteArrayView(*bytes)) : std::nullopt;
    if (!manifest || !manifest->is_object()) {
        return std::nullopt;
    }
    try {
        const JsonReader reader(*manifest);
        const QString publisher = trim(reader.get<QString>("publisher"));
        const QString languageCode = trim(reader.get<QString>("languageCode"));
        if (publisher.isEmpty() || languageCode.isEmpty()) {
            return std::nullopt;
        }
        const qint64 book = parseContentBundleBookNumber(reader.raw("bookNumber"));
        Json record = *manifest;
        record["id"] = contentBundleCatalogId(publisher, languageCode, book).toStdString();
        record["bookNumber"] = book;
        record["publisher"] = publisher.toStdString();
        record["languageCode"] = languageCode.toStdString();
        record["sizeBytes"] = includeSize ? sumDirectoryBytes(bookFolder) : 0;
        record["url"] = "";
        record.erase("checksum");
        record.erase("minClientVersion");
        return CatalogEntry::fromJson(record);
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

std::optional<QString> folderWithBlanksOf(const QString& folder, const QString& catalogId) {
    const QDir language = QFileInfo(folder).dir();
    const QDir publisher = QFileInfo(language.path()).dir();
    const QString contentRoot = QFileInfo(publisher.path()).path();
    const auto subfolders = [](const QString& parent, const auto& matches) {
        QStringList found;
        for (const QFileInfo& entry : QDir(parent).entryInfoList(
                 QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden, QDir::Name)) {
            if (matches(entry.fileName())) {
                found.append(entry.fileName());
            }
        }
        return found;
    };
    const QString publisherName = publisher.dirName();
    const QString languageName = language.dirName();
    const QString book = QFileInfo(folder).fileName();
    for (const QString& publisherFolder : subfolders(contentRoot, [&](const QString& name) {
             return trim(name).toLower() == publisherName;
         })) {
        const QString languages = contentRoot + u'/' + publisherFolder;
        for (const QString& languageFolder : subfolders(
                 languages, [&](const QString& name) { return trim(name) == languageName; })) {
            const QString candidate = languages + u'/' + languageFolder + u'/' + book;
            const QFileInfo found(candidate);
            if ((publisherFolder == publisherName && languageFolder == languageName) ||
                !found.isDir() || found.isSymLink()) {
                continue;
            }
            const auto entry = installedContentBundleEntry(candidate, false);
            if (entry && entry->id == catalogId) {
                return candidate;
            }
        }
    }
    return std::nullopt;
}

ContentBundleImportError classifyContentBundleFileFailure(const std::exception& error) {
    const QString message = QString::fromUtf8(error.what()).toLower();
    // Qt gives the system's message and not its code, so the codes of a full disk are told by
    // their messages, in the language of the moment and in English ("no space" for 28, "not
    // enough space" for 112, "disk is full" for 39). A write that the disk cut short is a full
    // disk too: our file writer says so in those words.
    const bool full = diskFullErrorCode(message).has_value() || message.contains(u"no space"_s) ||
                      message.contains(u"disk full"_s) || message.contains(u"out of disk"_s) ||
                      message.contains(u"not enough space"_s) ||
                      message.contains(u"disk is full"_s) ||
                      message.contains(u"did not take all the data"_s);
    return full ? ContentBundleImportError::diskFull : ContentBundleImportError::unknown;
}

ContentBundleService::ContentBundleService(ContentBundleServiceDependencies dependencies)
    : _dependencies(std::move(dependencies)) {}

template <typename T>
QCoro::Task<T> ContentBundleService::whileInstalled(QCoro::Task<T> task) const {
    return guarded(this, &_dependencies.storage, std::move(task));
}

QString ContentBundleService::resourceRoot() const {
    return orvelResourceRootDirectory(_dependencies.preferences, _dependencies.folders);
}

QCoro::Task<std::optional<ContentBundleImportResult>>
ContentBundleService::importContentBundle(QString zipPath) {
    _lastImportError.reset();
    std::optional<ContentBundleImportResult> result;
    try {
        result = co_await guarded(this, importFromArchive(zipPath));
    } catch (const AppStateNotReadyException&) {
        throw;
    } catch (const ContentFolderLinkError& error) {
        qCWarning(logBundles) << "A bundle was refused:" << error.what();
        _lastImportError = ContentBundleImportError::unsafeFolder;
    } catch (const ArchiveBoundsError& error) {
        qCWarning(logBundles) << "A bundle was refused:" << error.what();
        _lastImportError = ContentBundleImportError::tooLarge;
    } catch (const FileError& error) {
        qCWarning(logBundles) << "A bundle could not be installed:" << error.what();
        _lastImportError = classifyContentBundleFileFailure(error);
    } catch (const std::bad_alloc&) {
        _lastImportError = ContentBundleImportError::outOfMemory;
    } catch (const std::exception& error) {
        qCWarning(logBundles) << "A bundle is damaged:" << error.what();
        _lastImportError = ContentBundleImportError::corrupt;
    }
    if (!result && !_lastImportError) {
        _lastImportError = ContentBundleImportError::corrupt;
    }
    co_return result;
}

QCoro::Task<std::optional<ContentBundleImportResult>>
ContentBundleService::importFromArchive(QString zipPath) {
    const auto opened =
        co_await whileInstalled(offThreadInBackground([zipPath] { return openBundle(zipPath); }));
    if (!opened) {
        co_return std::nullopt;
    }
    const ReadManifest manifest = co_await whileInstalled(
        offThreadInBackground([bytes = opened->manifest] { return readManifest(bytes); }));
    if (!manifest.isObject) {
        co_return std::nullopt;
    }
    // Before anything touches the disk.
    if (manifest.marksAppOnly && !(_dependencies.termsAccepted && _dependencies.termsAccepted())) {
        _lastImportError = ContentBundleImportError::termsRequired;
        co_return std::nullopt;
    }
    if (!manifest.namesAContentBundle) {
        co_return std::nullopt;
    }
    if (const auto* error = std::get_if<std::exception_ptr>(&manifest.keys)) {
        std::rethrow_exception(*error);
    }
    const auto& keys = std::get<ContentBundleManifestKeys>(manifest.keys);

    if (!_dependencies.preferences.isOpen()) {
        throw AppStateNotReadyException(rootLookupLimit);
    }
    const ResourceRootWrite writing =
        co_await whileInstalled(_dependencies.storage.beginRootWrite());
    const QString root = resourceRoot();
    if (!co_await whileInstalled(ensureResourceRootForWrite(root, _dependencies.preferences))) {
        co_return std::nullopt;
    }
    const auto folder =
        resolvedContentBundleDirectory(root, keys.publisher, keys.languageCode, keys.bookNumber);
    if (!folder) {
        co_return std::nullopt;
    }
    co_await whileInstalled(offThreadInBackground(
        [root, folder = *folder, bytes = declaredFileBytes(*opened->archive)] {
            requireNoLinkInContentFolder(root, folder);
            requireRoomForContent(root, bytes);
        }));
    co_await installThroughStaging(opened->archive, opened->manifest, *folder);
    co_await whileInstalled(migrateAudio(*folder, std::nullopt));
    co_return ContentBundleImportResult{.path = *folder,
                                        .publisher = keys.publisher,
                                        .languageCode = keys.languageCode,
                                        .bookNumber = keys.bookNumber,
                                        .version = keys.version};
}

QCoro::Task<> ContentBundleService::installThroughStaging(std::shared_ptr<ZipReader> archive,
                                                          QByteArray manifest, QString folder) {
    const TurnQueue::Turn turn =
        co_await whileInstalled(_dependencies.storage.takeBundleInstallTurn());
    const QString staging =
        co_await whileInstalled(prepareBundleExtractStaging(folder, _dependencies.storage));
    std::exception_ptr failure;
    try {
        co_await extractToStaging(archive, manifest, staging);
        if (QFileInfo(folder).isDir()) {
            co_await whileInstalled(migrateAudio(staging, folder));
        }
        co_await whileInstalled(commitBundleExtractStaging(folder, staging, _dependencies.storage));
    } catch (const Cancelled&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // An installed older copy stays as it was; a first copy leaves no empty folders.
        co_await whileInstalled(offThreadInBackground(
            [folder, staging] { discardBundleExtractStaging(folder, staging); }));
        std::rethrow_exception(failure);
    }
}

QCoro::Task<> ContentBundleService::extractToStaging(std::shared_ptr<ZipReader> archive,
                                                     QByteArray manifest, QString staging) {
    for (const ZipEntry& entry : archive->entries()) {
        const auto path = entry.isFile ? containedEntryPath(entry.name) : std::nullopt;
        // The manifest that was checked is the one that goes in, whatever else claims its name;
        // a manifest in a sub-folder is an ordinary file.
        if (!path || *path == manifestName) {
            continue;
        }
        co_await whileInstalled(
            offThreadInBackground([archive, entry, target = staging + u'/' + *path] {
                extractArchiveEntryUnsynced(*archive, entry, target);
            }));
    }
    // Last, so that a staging folder with a manifest holds all its files. The staging folder
    // replaces nothing until the swap, so one sync of it all before the swap keeps the old copy
    // until the new one is on the disk.
    co_await whileInstalled(offThreadInBackground([staging, manifest] {
        writeFileUnsynced(staging + u'/' + manifestName.toString(),
                          [&manifest](QIODevice& file) { file.write(manifest); });
        syncTreeDurably(staging);
    }));
}

QCoro::Task<> ContentBundleService::migrateAudio(QString folder, std::optional<QString> root) {
    if (_dependencies.migrateEmbeddedAudio) {
        co_await _dependencies.migrateEmbeddedAudio(std::move(folder), std::move(root));
    }
}

QCoro::Task<QList<CatalogEntry>> ContentBundleService::listInstalledEntries(bool includeSize) {
    const QString root = resourceRoot();
    const qint64 diskGeneration = _dependencies.storage.contentBundlesDiskGeneration();
    // A chosen place that is gone, as a card taken out, holds what it held: its bundles are unread.
    const bool chosen = configuredResourceRoot(_dependencies.preferences).has_value();
    const BookFolders listed = co_await whileInstalled(offThreadInBackground([root, chosen] {
        BookFolders found = bookFolders(root + u'/' + contentBundlesFolder.toString());
        found.unlisted = found.unlisted || (chosen && !resourceRootIsReachable(root));
        return found;
    }));
    const QStringList& books = listed.books;
    QList<CatalogEntry> entries;
    if (!includeSize) {
        entries = co_await whileInstalled(offThreadInBackground([books] {
            QList<CatalogEntry> found;
            for (const QString& book : books) {
                if (auto entry = installedContentBundleEntry(book, false)) {
                    found.append(std::move(*entry));
                }
            }
            return found;
        }));
    } else {
        for (const QString& book : books) {
            if (auto entry = co_await whileInstalled(offThreadInBackground(
                    [book] { return installedContentBundleEntry(book, true); }))) {
                entries.append(std::move(*entry));
            }
        }
    }
    _lastListingSkippedFolders = listed.unlisted || entries.size() < books.size();
    _lastListingDiskGeneration = diskGeneration;
    co_return entries;
}

std::optional<QString> ContentBundleService::getContentPath(const QString& publisher,
                                                            const QString& languageCode,
                                                            qint64 bookNumber) const {
    QString root;
    try {
        root = resourceRoot();
    } catch (const FolderException& error) {
        // Asked synchronously, also by the window: a profile that is away holds no bundle now.
        qCInfo(logBundles) << "No resource root:" << error.what();
        return std::nullopt;
    }
    auto folder = resolvedContentBundleDirectory(root, publisher, languageCode, bookNumber);
    if (folder && !QFileInfo::exists(*folder) && !QFileInfo(*folder).isSymbolicLink()) {
        // Listed under its trimmed names, such a bundle is read where it lies.
        folder = folderWithBlanksOf(
            *folder, contentBundleCatalogId(trim(publisher), trim(languageCode), bookNumber));
    }
    // A folder reached through a link is not the bundle's: what reads or exports it would reach
    // outside the root.
    return folder && QFileInfo(*folder).isDir() && !linkOnTheWay(root, *folder) ? folder
                                                                                : std::nullopt;
}

QCoro::Task<bool> ContentBundleService::deleteContentBundle(QString publisher, QString languageCode,
                                                            qint64 bookNumber) {
    // A bundle deleted from a root that is being copied would come back in the new one.
    const ResourceRootWrite writing =
        co_await whileInstalled(_dependencies.storage.beginRootWrite());
    const QString root = resourceRoot();
    auto folder = resolvedContentBundleDirectory(root, publisher, languageCode, bookNumber);
    if (!folder) {
        co_return false;
    }
    ResourceStorageState& storage = _dependencies.storage;
    if (!QFileInfo::exists(*folder) && !QFileInfo(*folder).isSymbolicLink()) {
        // Listed under its trimmed names, such a bundle is deleted where it lies; it is not moved.
        folder = co_await guarded(
            &storage,
            offThread([target = *folder, id = contentBundleCatalogId(
                                             trim(publisher), trim(languageCode), bookNumber)] {
                return folderWithBlanksOf(target, id);
            }));
        if (!folder) {
            co_return true;
        }
    }
    co_await guarded(&storage, offThread([root, target = *folder] {
        requireNoLinkInContentFolder(root, target);
    }));
    std::exception_ptr failure;
    try {
        co_await guarded(&storage, offThreadInBackground([target = *folder] {
            deleteBundleFolder(target);
            deleteEmptyBundleParents(target);
        }));
    } catch (const Cancelled&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    storage.bumpContentBundlesDiskGeneration();
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return true;
}

} // namespace orvel
