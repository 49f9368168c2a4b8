#pragma once

#include "models/content/catalog_entry.h"
#include "services/content/packs/resource_pack_manifest.h"
#include "utils/task.h"
#include "utils/timestamp.h"
#include "utils/zip/zip_writer.h"

#include <QHash>
#include <QObject>

#include <memory>
#include <optional>

namespace orvel {

class AppFolders;
class Clock;
class ContentBundleService;
class ContentCacheService;

struct ResourcePackExportResult {
    /// Empty when nothing was exported.
    QString path;
    int exportedCount = 0;
    /// Entries left out because they are for use inside the application only.
    int skippedAppOnlyCount = 0;
    bool operator==(const ResourcePackExportResult&) const = default;
};

/// FINGERPRINT-LANGUAGE-resources-TIME, leaving out what is blank; the time in UTC.
[[nodiscard]] QString buildResourcePackLabel(Timestamp time, const QString& languageName,
                                             const QString& fingerprint);
/// The label as a file name of safe characters, with ".orvel".
[[nodiscard]] QString buildResourcePackExportName(const QString& label);

/// Writes installed bundles, with the cached media they name, into one resource pack. Bundles for
/// use inside the application only are never exported. Files stream from disk into the archive.
class ResourcePackExportService : public QObject {
public:
    ResourcePackExportService(ContentBundleService& bundles, ContentCacheService& cache,
                              const AppFolders& folders, const Clock& clock);

    /// None when there was nothing to export and nothing to skip. A failure passes on once the
    /// partial file is gone.
    [[nodiscard]] QCoro::Task<std::optional<ResourcePackExportResult>>
    exportResources(QList<CatalogEntry> entries, QString label);

private:
    /// The pack being written, and the media files already in it by their names there.
    struct PackWriting {
        explicit PackWriting(const QString& path) : writer(path) {}
        ZipWriter writer;
        QHash<QString, std::pair<QString, qint64>> media;
        /// Of all the files added.
        qint64 bytes = 0;
    };

    /// The bundle's record, with its files and cached media added to the pack; none when the
    /// installed manifest keeps it inside the application.
    [[nodiscard]] QCoro::Task<std::optional<ResourcePackResource>>
    packBundle(CatalogEntry entry, QString folder, std::shared_ptr<PackWriting> pack);
    /// The cached media of `urls` that are on the disk, each added to the pack once.
    [[nodiscard]] QCoro::Task<QList<ResourcePackMedia>>
    packMedia(QStringList urls, std::shared_ptr<PackWriting> pack);
    /// Writes the manifest and the archive's directory, once no install would refuse what the
    /// pack holds.
    [[nodiscard]] static QCoro::Task<> finishPack(QByteArray manifest,
                                                  std::shared_ptr<PackWriting> pack);

    ContentBundleService& _bundles;
    ContentCacheService& _cache;
    const AppFolders& _folders;
    const Clock& _clock;
};

} // namespace orvel
