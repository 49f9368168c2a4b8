#pragma once

#include "views/end_user_terms/end_user_terms_context.h"

#include <functional>
#include <memory>

namespace orvel {

class AppFolders;
class BibleService;
class Clock;
class CatalogService;
class ConnectivityProvider;
class ContentBundleService;
class ContentCacheProvider;
class ContentCacheService;
class FiaContentService;
class FileDelivery;
class FileDialogs;
class PreloadedResourceCardService;
class ResourcePackExportService;
class ResourcePackImportService;
class RunningContentWork;
class ScreenWakeService;

/// What the Get Content page uses.
struct GetContentContext : ViewContext {
    /// A catalogue service of the page's own, which reads the same ledgers and cached catalogue as
    /// every other. Whatever still runs when the page closes keeps it alive.
    std::function<std::shared_ptr<CatalogService>()> makeCatalog;
    std::function<std::shared_ptr<ContentBundleService>()> makeBundles;
    /// The memory-card offer when the content's place runs out of room, on the page's catalogue.
    std::function<std::unique_ptr<PreloadedResourceCardService>(CatalogService&)> makeCardService;
    /// Resource packs in and out, through the page's own services.
    std::function<std::unique_ptr<ResourcePackImportService>(std::shared_ptr<CatalogService>)>
        makePackImport;
    std::function<std::unique_ptr<ResourcePackExportService>(ContentBundleService&)> makePackExport;
    const AppFolders& folders;
    const Clock& clock;
    ConnectivityProvider& connectivity;
    ContentCacheService& contentCacheService;
    /// None where the application has no media cache for book audio.
    ContentCacheProvider* cacheProvider = nullptr;
    ScreenWakeService& screenWake;
    FileDelivery& fileDelivery;
    FileDialogs& fileDialogs;
    const EndUserTermsContext& contentTerms;
    /// What the pages have under way, which outlives each page: a page opened again shows it.
    RunningContentWork& work;
    /// The readers from which book audio and media addresses come; none where there is none.
    BibleService* bible = nullptr;
    FiaContentService* guides = nullptr;
};

} // namespace orvel
