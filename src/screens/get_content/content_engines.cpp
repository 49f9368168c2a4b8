/*
 * Builds the engines that download, import, export and remove content for one page, and answers
 * what the list's rows ask about that work. The engines share one context, which reaches the
 * page's controller through a guarded pointer, so work that outlasts the page finds it gone
 * instead of calling into it. Changes in the shared work, the engines and the media cache are
 * merged into the one signal changed(), after which the rows can ask again. Answers about cached
 * audio are remembered until beginRows(), which therefore has to come before each new build of the
 * rows.
 */
#include "screens/get_content/content_engines.h"

#include "providers/orvel_app_state.h"
#include "providers/settings/settings_store.h"
#include "screens/get_content/dialogs/catalog_actions_sheet.h"
#include "screens/get_content/dialogs/remove_entries_sheet.h"
#include "screens/get_content/get_content_context.h"
#include "services/content/catalog/catalog_service.h"
#include "services/content/catalog/preloaded_resource_cards.h"
#include "services/content/packs/resource_pack_export.h"
#include "services/content/packs/resource_pack_import.h"
#include "services/content_cache/content_cache_provider.h"
#include "services/get_content/audio_downloads.h"
#include "services/get_content/content_downloads.h"
#include "services/get_content/content_engine_context.h"
#include "services/get_content/content_readers.h"
#include "services/get_content/content_removal.h"
#include "services/get_content/content_transfers.h"
#include "services/get_content/get_content_controller.h"
#include "services/get_content/running_content_work.h"
#include "services/readers/guides/fia_content_service.h"
#include "services/system/screen_wake_service.h"
#include "utils/async.h"
#include "utils/literals.h"

namespace orvel {
namespace {

// The pointer is taken by value, so the coroutine keeps its own guarded copy. If the controller
// has gone by the time this runs, it finishes without doing anything.
QCoro::Task<> reloadWhileShown(QPointer<GetContentController> screen) {
    if (screen) {
        co_await screen->reloadInstalledNow();
    }
}

// Gathers what the engines need into one shared, constant context. The catalogue and bundle
// services are held by shared pointer and so live as long as the context does. `app` is captured
// by reference, so it has to outlive the engines and their work, while the controller may go
// first.
std::shared_ptr<const ContentEngineContext> engineContext(const GetContentContext& app,
                                                          GetContentController& controller,
                                                          QWidget& view,
                                                          std::shared_ptr<GetContentView> dialogs) {
    const QPointer<GetContentController> screen(&controller);
    const std::shared_ptr<CatalogService> catalog = controller.catalog();
    const std::shared_ptr<ContentBundleService> bundles = controller.bundles();
    auto readers = std::make_shared<ContentReaders>(app.bible, app.guides);
    readers->setGuideLanguage(FiaContentService::fiaLanguageFor(app.state.settings().uiLanguage()));
    // Null both when the page has closed and when the index lacks the entry, so callers need a
    // fallback for either. The result points into the controller's index and is meant to be used
    // at once, not kept.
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
                // The index answers first. An entry that it lacks is looked up by id among the
                // installed ones, and once the page has closed the answer is false.
                if (const IndexedEntry* found = indexed(entry)) {
                    return found->onDevice;
                }
                return screen && std::any_of(screen->installedEntries().begin(),
                                             screen->installedEntries().end(),
                                             [&](const auto& item) { return item.id == entry.id; });
            },
        .downloadLabel =
            [indexed, &app](const CatalogEntry& entry) {
                // The index's label is taken when there is one; otherwise it is worked out here in
                // the current interface language, which also works after the page has closed.
                const IndexedEntry* found = indexed(entry);
                return found ? found->downloadLabel
                             : contentDownloadLabel(entry, app.l10n(),
                                                    app.state.settings().uiLanguage());
            },
    });
}

} // namespace

QString sectionAudioId(const QString& sectionId) {
    return u"category_audio:"_s + sectionId;
}

// The members are built in the order in which the header declares them: the context comes first,
// the audio downloads take the content downloads, and transfers and removal take the audio
// downloads. Moving a declaration could hand an engine a pointer that is still empty.
GetContentEngines::GetContentEngines(const GetContentContext& app, GetContentController& controller,
                                     QWidget& view, std::shared_ptr<GetContentView> dialogs)
    : _app(app),
      _view(&view),
      _context(engineContext(app, controller, view, std::move(dialogs))),
      _downloads(std::make_shared<ContentDownloads>(_context)),
      _audio(std::make_shared<AudioDownloads>(_context, _downloads)),
      _transfers(std::make_shared<ContentTransfers>(_context, _audio)),
      _removal(std::make_shared<ContentRemoval>(_context, _audio)) {
    // Whichever page's engines run them, downloads show on this one.
    connect(&app.work, &RunningContentWork::changed, this, &GetContentEngines::changed);
    connect(&app.work, &RunningContentWork::entryChanged, this, &GetContentEngines::changed);
    // The controller is the receiver, so the connection ends with it and the captured reference is
    // not used afterwards. The catalogue pointer is only compared with `by`, to tell whose
    // download it was, and is not followed.
    connect(
        &app.work, &RunningContentWork::entryInstalled, &controller,
        [&controller, catalog = _context->catalog.get()](const CatalogEntry&, const QObject* by) {
            // This page's own downloads list the disk again when they end.
            if (by != catalog) {
                controller.reloadInstalled();
            }
        });
    connect(_audio.get(), &AudioDownloads::changed, this, &GetContentEngines::changed);
    connect(_transfers.get(), &ContentTransfers::changed, this, &GetContentEngines::changed);
    connect(_removal.get(), &ContentRemoval::changed, this, &GetContentEngines::changed);
    // The readers are shared with the engines through the context, so changing their language here
    // reaches work that uses them later. engineContext() sets the first language.
    connect(&app.state.settings(), &SettingsStore::uiLanguageChanged, this, [this] {
        _context->readers->setGuideLanguage(
            FiaContentService::fiaLanguageFor(_app.state.settings().uiLanguage()));
    });
    // There may be no media cache, and the audio questions below allow for that too.
    if (app.cacheProvider) {
        connect(app.cacheProvider, &ContentCacheProvider::changed, this,
                &GetContentEngines::changed);
    }
}

GetContentEngines::~GetContentEngines() {
    // Downloads go on after the page has closed, but no longer keep the screen awake.
    _app.screenWake.release(_downloads.get());
}

void GetContentEngines::showCatalogActions(QObject* owner,
                                           std::function<void()> generateDownloadLinks,
                                           std::function<void()> refresh) {
    // The qualifier is needed: inside the class the plain name would find this method and not the
    // free function that opens the sheet.
    orvel::showCatalogActions(
        _app.ui, _context, owner, _transfers, _removal,
        {.generateDownloadLinks = std::move(generateDownloadLinks), .refresh = std::move(refresh)});
}

void GetContentEngines::showRemoveEntriesSheet(const QList<CatalogEntry>& entries,
                                               const QString& title) {
    orvel::showRemoveEntriesSheet(_app.ui, _view, _removal, _transfers, entries, title);
}

void GetContentEngines::reclaimAfterListing(bool listingComplete) {
    // The task is started and not waited for, so the caller goes on before the cache has been
    // cleared.
    launch(_removal->reclaimOrphanCache(listingComplete));
}

bool GetContentEngines::hasWorkUnderWay() const {
    // This asks the work shared through `app`, not this page's engines, so it is also true for
    // work that another page began.
    return !_app.work.isIdle();
}

std::optional<double> GetContentEngines::downloadProgress(const QString& entryId) const {
    return _app.work.downloadProgress(entryId);
}

bool GetContentEngines::isSectionRunning(const QString& sectionId) const {
    return _downloads->isSectionDownloading(sectionId);
}

bool GetContentEngines::isSectionPaused(const QString& sectionId) const {
    return _downloads->isSectionPaused(sectionId);
}

bool GetContentEngines::isSectionAudioRunning(const QString& sectionId) const {
    // A section's audio is tracked under its own name, apart from the section's other downloads:
    // for a section "x" this asks about "category_audio:x", while isSectionRunning() asks about
    // "x".
    return _audio->isSectionAudioDownloading(sectionAudioId(sectionId));
}

bool GetContentEngines::isAudioBusy(const CatalogEntry& entry) const {
    // Work registered under the entry's own id is looked up first, before the media cache is asked
    // under its separate task name.
    if (_app.work.isAudioRunning(entry.id)) {
        return true;
    }
    // The media cache's audio tasks run inside the audio downloads registered above; only an
    // entry with audio has one, and asking for the others would cost every entry a task name on
    // every build of the list.
    return _app.work.hasAudio() && catalogAdvertisesAudio(entry) && _app.cacheProvider &&
           _app.cacheProvider->isDownloading(audioTaskId(entry.id));
}

std::optional<double> GetContentEngines::audioProgress(const QString& entryId) const {
    // Without a media cache there is no progress to tell, which a row sees as an empty value and
    // not as zero.
    return _app.cacheProvider ? _app.cacheProvider->downloadProgress(audioTaskId(entryId))
                              : std::nullopt;
}

bool GetContentEngines::isAudioFullyCached(const QString& entryId) const {
    // Without known addresses the answer is plain; only the cache's answer is worth keeping.
    if (!_app.cacheProvider || !_audio->knowsAudioUrls(entryId)) {
        // This answer is not stored, so if the addresses become known during the same build of the
        // list, the next call looks properly.
        return false;
    }
    const auto memo = _audioCachedMemo.constFind(entryId);
    // The iterator tells a remembered false from an entry not yet asked about; reading the value
    // with a default would mix the two up and repeat the lookup for audio that is not cached.
    if (memo != _audioCachedMemo.cend()) {
        return *memo;
    }
    const bool cached = _audio->isAudioFullyCached(entryId);
    _audioCachedMemo.insert(entryId, cached);
    return cached;
}

bool GetContentEngines::hasMediaCache() const {
    return _app.cacheProvider != nullptr;
}

} // namespace orvel
