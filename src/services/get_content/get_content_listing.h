#pragma once

#include "models/content/catalog_entry.h"
#include "utils/task.h"

#include <QList>
#include <QString>

namespace orvel {

/// What the Get Content flows ask of the page's controller: the bundles it listed on the disk and
/// what it knows of each entry. The flows ask it only while the page is shown.
class GetContentListing {
public:
    virtual ~GetContentListing() = default;

    /// Lists the bundles on disk again; the task ends with the listing.
    [[nodiscard]] virtual QCoro::Task<> reloadInstalledNow() = 0;
    /// Marks the catalogue seen, which clears the badge of new content.
    virtual void syncBadgeCount() = 0;
    /// The entries listed from the disk.
    [[nodiscard]] virtual const QList<CatalogEntry>& installedEntries() const = 0;
    /// Whether the entry is installed, by the index or the listing.
    [[nodiscard]] virtual bool isOnDevice(const CatalogEntry& entry) const = 0;
    /// The entry's name as its row shows it.
    [[nodiscard]] virtual QString downloadLabel(const CatalogEntry& entry) const = 0;
};

} // namespace orvel
