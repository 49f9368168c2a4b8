/*
 * Gathers what the flows of one content page need into a single read-only ContentEngineContext:
 * the app's services as given, the controller's catalogue and bundles, newly made readers, and
 * callbacks into the page. The callbacks reach the controller through a QPointer, so a flow that
 * outlives it gets a no-op, an empty list or a fallback answer instead of a dangling object. The
 * factories hold the catalogue and bundles by shared pointer, while `app` is held by reference and
 * must outlive the context.
 */
#include "screens/get_content/page_engine_context.h"

#include "providers/orvel_app_state.h"
#include "providers/settings/settings_store.h"
#include "screens/get_content/get_content_context.h"
#include "services/content/catalog/catalog_service.h"
#include "services/content/catalog/preloaded_resource_cards.h"
#include "services/content/packs/resource_pack_export.h"
#include "services/content/packs/resource_pack_import.h"
#include "services/get_content/content_engine_context.h"
#include "services/get_content/content_readers.h"
#include "services/get_content/get_content_controller.h"
#include "services/readers/guides/fia_content_service.h"

#include <QPointer>

namespace orvel {
namespace {

// The pointer is taken by value, so the coroutine frame has its own copy; with the controller
// gone, the task finishes without a reload.
QCoro::Task<> reloadWhileShown(QPointer<GetContentController> screen) {
    if (screen) {
        co_await screen->reloadInstalledNow();
    }
}

} // namespace

std::shared_ptr<const ContentEngineContext>
pageEngineContext(const GetContentContext& app, GetContentController& controller, QWidget& view,
                  std::shared_ptr<GetContentView> dialogs) {
    const QPointer<GetContentController> screen(&controller);
    const std::shared_ptr<CatalogService> catalog = controller.catalog();
    const std::shared_ptr<ContentBundleService> bundles = controller.bundles();
    auto readers = std::make_shared<ContentReaders>(app.bible, app.guides);
    readers->setGuideLanguage(FiaContentService::fiaLanguageFor(app.state.settings().uiLanguage()));
    // Finds the entry's index record by id, or null when the index has none or the controller is
    // gone. Both callers read the record at once and do not keep the pointer.
    const auto indexed = [screen](const CatalogEntry& entry) -> const IndexedEntry* {
        return screen ? screen->index().find(entry.id) : nullptr;
    };
    return std::make_shared<const ContentEngineContext>(ContentEngineContext{
        .localization = app.ui.localization,
        .endUserTerms = app.contentTerms.endUserTerms,
        .state = app.state,
        .mediaCache = app.mediaCache,
        .cacheProvider = app.cacheProvider,
        .screenWake = app.screenWake,
        .fileDelivery = app.fileDelivery,
        .fileDialogs = app.fileDialogs,
        .folders = app.folders,
        .work = app.work,
        .catalog = catalog,
        .bundles = bundles,
        .readers = std::move(readers),
        .makeCardService = [&app, catalog] { return app.makeCardService(*catalog); },
        .makePackImport = [&app, catalog] { return app.makePackImport(catalog); },
        .makePackExport = [&app, bundles] { return app.makePackExport(*bundles); },
        .page = &view,
        .view = std::move(dialogs),
        .reloadInstalled = [screen] { return reloadWhileShown(screen); },
        .syncBadgeCount =
            [screen] {
                if (screen) {
                    screen->syncBadgeCount();
                }
            },
        .installedEntries =
            [screen] { return screen ? screen->installedEntries() : QList<CatalogEntry>(); },
        .isOnDevice =
            [indexed, screen](const CatalogEntry& entry) {
                if (const IndexedEntry* found = indexed(entry)) {
                    return found->onDevice;
                }
                // An entry the index does not know may still be installed, so its id is looked up
                // in the installed list; with the controller gone the answer is false.
                return screen && std::any_of(screen->installedEntries().begin(),
                                             screen->installedEntries().end(),
                                             [&](const auto& item) { return item.id == entry.id; });
            },
        .downloadLabel =
            [indexed, &app](const CatalogEntry& entry) {
                const IndexedEntry* found = indexed(entry);
                // An indexed entry has its label ready; otherwise one is made here in the present
                // interface language.
                return found ? found->downloadLabel
                             : contentDownloadLabel(entry, app.l10n(),
                                                    app.state.settings().uiLanguage());
            },
    });
}

} // namespace orvel
