/*
 * Brings the catalogue up to date and gathers its entries by language for the resource export.
 */
#include "services/share/share_content.h"

#include "services/content/catalog/catalog_service.h"

namespace orvel {

QCoro::Task<> readCatalogAfresh(CatalogService* catalog) {
    if (catalog->isInitialized()) {
        co_await catalog->reloadLocalState();
    } else {
        co_await catalog->initialize();
    }
}

QList<ResourceLanguageGroup> groupResourcesByLanguage(const QList<CatalogEntry>& entries) {
    QList<ResourceLanguageGroup> groups;
    for (const CatalogEntry& entry : entries) {
        auto group =
            std::ranges::find(groups, entry.languageCode, &ResourceLanguageGroup::languageCode);
        if (group == groups.end()) {
            // Appending can move the list's storage, so the iterator is taken again from the new
            // end.
            groups.append({.languageCode = entry.languageCode, .languageName = entry.languageName});
            group = groups.end() - 1;
        }
        group->entries.append(entry);
        // Sums up both parts: entries of 10 + 5 and 20 + 0 make 35.
        group->sizeBytes += entry.sizeBytes + entry.audioSizeBytes;
    }
    return groups;
}

} // namespace orvel
