#pragma once

#include "models/content/catalog_entry.h"
#include "services/content/install/content_bundle_layout.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

// Installs a bundle ZIP as a folder of the layout, finds and deletes installed bundles. The archive
// is read entry by entry from the file and each entry is written straight to disk, so a bundle of
// any size installs; the work runs on workers and the flow yields after every file.

namespace orvel {

class AppFolders;
class PreferenceStore;
class ZipReader;

enum class ContentBundleImportError {
    /// No usable manifest, an unreadable archive, no folder for it, or an unclassified failure.
    corrupt,
    diskFull,
    outOfMemory,
    /// App-only content, and the content terms are not accepted.
    termsRequired,
    /// Another failure of the file system.
    unknown,
    /// More entries or more bytes than any bundle holds.
    tooLarge,
    /// A link in the content folder would lead the install out of the resource root.
    unsafeFolder,
};

struct ContentBundleImportResult {
    QString path;
    /// Lower-cased.
    QString publisher;
    QString languageCode;
    qint64 bookNumber = 0;
    QString version;

    /// The key under which the caller records the bundle as installed.
    [[nodiscard]] QString catalogId() const {
        return contentBundleCatalogId(publisher, languageCode, bookNumber);
    }
    bool operator==(const ContentBundleImportResult&) const = default;
};

/// Moves audio that a bundle's files name onto the media cache. Given the bundle's folder and, for
/// a new copy of an installed bundle, the folder of the installed one.
using EmbeddedAudioMigration =
    std::function<QCoro::Task<>(QString bundleFolder, std::optional<QString> embeddedAudioRoot)>;

struct ContentBundleServiceDependencies {
    PreferenceStore& preferences;
    const AppFolders& folders;
    /// The install's content state. The stores named here and behind the functions live as long
    /// as it does: an import that outlives it ends quietly.
    ResourceStorageState& storage;
    /// Whether the content terms are accepted.
    std::function<bool()> termsAccepted;
    /// None where no media cache takes the bundles' audio.
    EmbeddedAudioMigration migrateEmbeddedAudio{};
};

/// Instances share nothing but the disk; make one wherever one is needed.
class ContentBundleService : public QObject {
public:
    explicit ContentBundleService(ContentBundleServiceDependencies dependencies);

    /// None with `lastImportError` set. Throws `AppStateNotReadyException` while the preferences,
    /// which say where the root is, are not open.
    [[nodiscard]] QCoro::Task<std::optional<ContentBundleImportResult>>
    importContentBundle(QString zipPath);
    /// Meaningful right after an import that gave none.
    [[nodiscard]] std::optional<ContentBundleImportError> lastImportError() const {
        return _lastImportError;
    }

    /// The installed bundles as catalogue records, read from their manifests, in the order the
    /// folders are listed. A bundle that cannot be read is left out.
    [[nodiscard]] QCoro::Task<QList<CatalogEntry>> listInstalledEntries(bool includeSize = true);
    /// Whether the last listing passed over a bundle folder that it could not read.
    [[nodiscard]] bool lastListingSkippedFolders() const { return _lastListingSkippedFolders; }
    /// The generation of the bundles on the disk when the last listing began to read them: a
    /// later one means that bundles came or went since, which that listing may not show.
    [[nodiscard]] qint64 lastListingDiskGeneration() const { return _lastListingDiskGeneration; }

    /// The installed bundle's folder; none when it is not installed or a segment is unsafe. A
    /// bundle that an older install filed under folders with blanks is found where it lies.
    [[nodiscard]] std::optional<QString>
    getContentPath(const QString& publisher, const QString& languageCode, qint64 bookNumber) const;
    /// True when the bundle is gone afterwards; false for unsafe segments. Throws `FileError`, and
    /// `ContentFolderLinkError`, changing nothing, when a link is on the way to the folder.
    [[nodiscard]] QCoro::Task<bool> deleteContentBundle(QString publisher, QString languageCode,
                                                        qint64 bookNumber);

private:
    [[nodiscard]] QCoro::Task<std::optional<ContentBundleImportResult>>
    importFromArchive(QString zipPath);
    [[nodiscard]] QCoro::Task<> installThroughStaging(std::shared_ptr<ZipReader> archive,
                                                      QByteArray manifest, QString folder);
    [[nodiscard]] QCoro::Task<> extractToStaging(std::shared_ptr<ZipReader> archive,
                                                 QByteArray manifest, QString staging);
    [[nodiscard]] QCoro::Task<> migrateAudio(QString folder, std::optional<QString> root);
    [[nodiscard]] QString resourceRoot() const;
    /// The outcome of `task`, or `Cancelled` once this service or the install is gone.
    template <typename T>
    [[nodiscard]] QCoro::Task<T> whileInstalled(QCoro::Task<T> task) const;

    ContentBundleServiceDependencies _dependencies;
    std::optional<ContentBundleImportError> _lastImportError;
    bool _lastListingSkippedFolders = false;
    qint64 _lastListingDiskGeneration = -1;
};

/// The record of the bundle in `bookFolder`, from its manifest; none when that is missing, has no
/// publisher or language, or does not read as a record. Blocks.
[[nodiscard]] std::optional<CatalogEntry> installedContentBundleEntry(const QString& bookFolder,
                                                                      bool includeSize);

/// The folder that an older install gave a bundle whose manifest had blanks around its publisher
/// or language, which the listing trims away: none when there is none. Of the folders whose names
/// read as the well-formed `folder`'s once trimmed, only one that differs from it and whose
/// manifest names that very bundle is taken, so that nothing else is ever deleted in its place.
/// Blocks.
[[nodiscard]] std::optional<QString> folderWithBlanksOf(const QString& folder,
                                                        const QString& catalogId);

/// Files whose write failed for want of space give `diskFull`, others `unknown`.
[[nodiscard]] ContentBundleImportError
classifyContentBundleFileFailure(const std::exception& error);

} // namespace orvel
