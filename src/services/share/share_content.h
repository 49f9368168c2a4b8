#pragma once

#include "models/content/catalog_entry.h"
#include "utils/task.h"

namespace orvel {

class AppFolders;
class CatalogService;
class Clock;
class ContentCacheService;
class EndUserTermsStore;
class PreferenceStore;
class ResourceStorageState;

/// What the Share tab needs of the content store: to take in content bundles and resource packs,
/// and to pack what is installed.
struct ShareContentServices {
    PreferenceStore& preferences;
    const AppFolders& folders;
    const Clock& clock;
    ResourceStorageState& storage;
    ContentCacheService& cache;
    CatalogService& catalog;
    EndUserTermsStore& terms;
};

/// The installed resources of one language, as the resource export offers them.
struct ResourceLanguageGroup {
    QString languageCode;
    QString languageName;
    QList<CatalogEntry> entries;
    /// Of the content and its audio.
    qint64 sizeBytes = 0;
};

/// Starts the catalogue, or reads its ledgers again once it has started: the Get Content page
/// installs and removes through an instance of its own, and a ledger written from a stale copy
/// would drop what that page installed.
[[nodiscard]] QCoro::Task<> readCatalogAfresh(CatalogService* catalog);

/// The entries by language code, in the order first seen.
[[nodiscard]] QList<ResourceLanguageGroup>
groupResourcesByLanguage(const QList<CatalogEntry>& entries);

} // namespace orvel
