#pragma once

#include "l10n/localization.h"
#include "models/content/catalog_entry.h"
#include "services/get_content/get_content_view.h"
#include "utils/task.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace orvel {

class AppFolders;
class CatalogService;
class ContentBundleService;
class ContentCacheProvider;
class ContentCacheService;
class ContentReaders;
class EndUserTermsStore;
class FileDelivery;
class FileDialogs;
class OrvelAppState;
class PreloadedResourceCardService;
class ResourcePackExportService;
class ResourcePackImportService;
class RunningContentWork;
class ScreenWakeService;

/// What the Get Content flows work with. The screen's own catalogue and bundle services are shared,
/// so that work under way keeps them alive after the screen closed; everything else lives as long
/// as the application.
///
/// The screen's hooks, and its `view`, are called only while `page` is alive, so they may capture
/// the screen.
struct ContentEngineContext {
    Localization& localization;
    EndUserTermsStore& endUserTerms;
    OrvelAppState& state;
    ContentCacheService& mediaCache;
    /// None where no provider is installed; the engines then leave cached media alone.
    ContentCacheProvider* cacheProvider = nullptr;
    ScreenWakeService& screenWake;
    FileDelivery& fileDelivery;
    FileDialogs& fileDialogs;
    const AppFolders& folders;
    /// What every page has under way, which outlives each of them.
    RunningContentWork& work;
    std::shared_ptr<CatalogService> catalog;
    std::shared_ptr<ContentBundleService> bundles;
    /// The readers the audio addresses come from, with their reload gate.
    std::shared_ptr<ContentReaders> readers;
    /// Made for each low-space check, on the screen's catalogue service.
    std::function<std::unique_ptr<PreloadedResourceCardService>()> makeCardService;
    /// Pack services on the screen's catalogue and bundle services and the media cache.
    std::function<std::unique_ptr<ResourcePackImportService>()> makePackImport;
    std::function<std::unique_ptr<ResourcePackExportService>()> makePackExport;

    /// The screen; once it is gone, nothing more is shown and no hook is called.
    QPointer<QObject> page;
    /// What the flows ask and tell the screen.
    std::shared_ptr<GetContentView> view;
    /// Lists the installed bundles again; the task ends with the listing.
    std::function<QCoro::Task<>()> reloadInstalled;
    /// Marks the catalogue seen and updates the badge count.
    std::function<void()> syncBadgeCount;
    /// The entries listed from the disk.
    std::function<QList<CatalogEntry>()> installedEntries;
    /// Whether the entry is installed, by the listing or the catalogue.
    std::function<bool(const CatalogEntry&)> isOnDevice;
    /// The entry's name as its row shows it.
    std::function<QString(const CatalogEntry&)> downloadLabel;

    [[nodiscard]] bool isShown() const { return !page.isNull(); }
    [[nodiscard]] const AppLocalizations& l10n() const { return localization.l10n(); }
};

} // namespace orvel
