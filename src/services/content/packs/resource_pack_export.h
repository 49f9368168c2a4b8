#pragma once

#include "models/content/catalog_entry.h"
#include "utils/task.h"
#include "utils/timestamp.h"

#include <QObject>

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
    ContentBundleService& _bundles;
    ContentCacheService& _cache;
    const AppFolders& _folders;
    const Clock& _clock;
};

} // namespace orvel
