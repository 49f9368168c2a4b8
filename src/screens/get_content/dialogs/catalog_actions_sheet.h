#pragma once

#include "views/kit/ui.h"

#include <functional>
#include <memory>

class QObject;

namespace orvel {

class ContentRemoval;
class ContentTransfers;
struct ContentEngineContext;

/// What the screen itself does from the catalogue actions.
struct CatalogActionHooks {
    std::function<void()> generateDownloadLinks;
    std::function<void()> refresh;
};

/// The title bar's sheet: import from a file, download links, refresh, and, when something is
/// stored, removal of everything or of the cached media only.
void showCatalogActions(Ui ui, const ContentEngineContext& context, QObject* owner,
                        const std::shared_ptr<ContentTransfers>& transfers,
                        const std::shared_ptr<ContentRemoval>& removal,
                        const CatalogActionHooks& hooks);

} // namespace orvel
