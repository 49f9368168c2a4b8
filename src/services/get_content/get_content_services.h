#pragma once

#include "l10n/localization.h"

#include <functional>
#include <memory>

namespace orvel {

class AppFolders;
class BibleService;
class CatalogService;
class Clock;
class ConnectivityProvider;
class ContentBundleService;
class ContentCacheProvider;
class ContentCacheService;
class EndUserTermsStore;
class FiaContentService;
class FileDelivery;
class FileDialogs;
class OrvelAppState;
class PreloadedResourceCardService;
class ResourcePackExportService;
class ResourcePackImportService;
class ResourceStorageState;
class RunningContentWork;
class ScreenWakeService;

/// What the Get Content page's controller and flows work with. All of it outlives every page;
/// what a page has of its own, its catalogue and bundle services and the services made on them,
/// comes from the makers.
struct GetContentServices {
    OrvelAppState& state;
    Localization& localization;
    ConnectivityProvider& connectivity;
    EndUserTermsStore& endUserTerms;
    const AppFolders& folders;
    /// Tells whether the content is being moved to another place.
    ResourceStorageState& resourceStorage;
    const Clock& clock;
    ContentCacheService& contentCacheService;
    /// None where the application has no media cache for book audio; the flows then leave cached
    /// media alone.
    ContentCacheProvider* contentCache = nullptr;
    ScreenWakeService& screenWake;
    FileDelivery& fileDelivery;
    FileDialogs& fileDialogs;
    /// What the pages have under way, which outlives each page: a page opened again shows it.
    RunningContentWork& work;
    /// The readers from which book audio and media addresses come; none where there is none.
    BibleService* bible = nullptr;
    FiaContentService* guides = nullptr;

    /// A catalogue service of the page's own, which reads the same ledgers and cached catalogue as
    /// every other. Whatever still runs when the page closes keeps it alive.
    std::function<std::shared_ptr<CatalogService>()> makeCatalog;
    std::function<std::shared_ptr<ContentBundleService>()> makeBundles;
    /// The memory-card offer when the content's place runs out of room, on the page's catalogue;
    /// made for each check of the room.
    std::function<std::unique_ptr<PreloadedResourceCardService>(CatalogService&)> makeCardService;
    /// Resource packs in and out, through the page's own services.
    std::function<std::unique_ptr<ResourcePackImportService>(std::shared_ptr<CatalogService>)>
        makePackImport;
    std::function<std::unique_ptr<ResourcePackExportService>(ContentBundleService&)> makePackExport;

    [[nodiscard]] const AppLocalizations& l10n() const { return localization.l10n(); }
};

} // namespace orvel
