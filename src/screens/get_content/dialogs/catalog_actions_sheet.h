#pragma once

#include "views/kit/ui.h"

#include <functional>
#include <memory>

class QObject;

namespace orvel {

class ContentRemoval;
class ContentTransfers;

/// What the screen itself does from the catalogue actions.
struct CatalogActionHooks {
    std::function<void()> generateDownloadLinks;
    /// None when there is no catalogue to fetch, which leaves the row out.
    std::function<void()> refresh;
};

/// What is stored, which the removals offer.
struct StoredContentBytes {
    /// Of the bundles on disk.
    qint64 installedBytes = 0;
    /// Of the media cache.
    qint64 cachedBytes = 0;
};

/// The title bar's sheet: import from a file, download links, refresh, and, when something is
/// stored, removal of everything or of the cached media only.
void showCatalogActions(Ui ui, QObject* owner, StoredContentBytes stored,
                        const std::shared_ptr<ContentTransfers>& transfers,
                        const std::shared_ptr<ContentRemoval>& removal,
                        const CatalogActionHooks& hooks);

} // namespace orvel
