/*
 * Photographs the handling of downloaded content: moving it to a removable card, the sheets and
 * dialogs for sharing and removing it, and the first download of the welcome steps. The scenes
 * work on the application's own preferences, folders and storage, filled from fixture bundles or
 * with files written straight into the profile. States that pass too quickly to be shot are held,
 * either by setting progress by hand or by a server that stalls. Tasks behind open dialogs and
 * transfers are kept and awaited after these have been ended, since awaiting them sooner would
 * block the scene.
 */
#include "l10n/ui_locale.h"
#include "screens/get_content/dialogs/catalog_actions_sheet.h"
#include "screens/get_content/dialogs/get_content_dialogs.h"
#include "screens/get_content/dialogs/remove_entries_sheet.h"
#include "screens/welcome/download_step.h"
#include "screenshots/scene.h"
#include "services/content/catalog/catalog_service.h"
#include "services/content/catalog/preloaded_resource_cards.h"
#include "services/content/end_user_terms.h"
#include "services/content/install/content_bundle_service.h"
#include "services/content/migration/resource_migration_activity.h"
#include "services/content/packs/resource_pack_export.h"
#include "services/content/packs/resource_pack_import.h"
#include "services/content_cache/content_cache_provider.h"
#include "services/get_content/audio_downloads.h"
#include "services/get_content/content_downloads.h"
#include "services/get_content/content_engine_context.h"
#include "services/get_content/content_readers.h"
#include "services/get_content/content_removal.h"
#include "services/get_content/content_transfers.h"
#include "services/get_content/get_content_listing.h"
#include "services/welcome/starter_download.h"
#include "services/welcome/welcome_flow.h"
#include "support/content/fixture_content.h"
#include "support/network/scripted_https_server.h"
#include "support/readers/installed_readers.h"
#include "utils/async.h"
#include "views/context/navigator.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/overlays/busy_dialog.h"
#include "views/kit/overlays/snack_bar.h"
#include "views/preloaded_cards/preloaded_card_dialogs.h"
#include "views/resource_storage/resource_storage_section.h"

#include <QDir>
#include <QLockFile>

#include <stdexcept>

namespace orvel::test {
namespace {

// The label "Kit" is the name that the storage scene looks for on its move button, so the two have
// to agree.
Json cardVolume(const QString& path) {
    return {{"path", path.toStdString()}, {"label", "Kit"}, {"writable", true}};
}

/// The card's folder, whose path a picture shows: it is the same in every run, so it lies outside
/// the run's own temporary folder, whose name changes.
QString scenesCard() {
    return QDir::rootPath() + u"tmp/orvel-screenshots-card"_s;
}

/// A removable card in the scenes' folder, for as long as the application holds these options.
/// Runs side by side take turns with it, and each begins it empty.
TestAppOptions withScenesCard() {
    // Shared, because a QLockFile cannot be copied while the callback below can. The lock is
    // released when the last copy of that callback goes.
    auto turn = std::make_shared<QLockFile>(scenesCard() + u".lock"_s);
    // However long a run holds it, another takes it over only once that run has died.
    turn->setStaleLockTime(0);
    // `lock()` waits as long as another run holds the file, so false means that the lock file
    // could not be made, for instance in a folder without write permission.
    if (!turn->lock()) {
        throw std::runtime_error("The scenes' card is not free");
    }
    // Emptied after the lock is taken, or it would pull files from under another run. The lock
    // file lies beside the folder, not inside it, and so survives the removal.
    QDir(scenesCard()).removeRecursively();
    QDir().mkpath(scenesCard());
    return {.removableVolumes = [turn] { return QList<Json>{cardVolume(scenesCard())}; }};
}

// Sharing the application's preferences, folders and storage makes an imported bundle show up in
// its own screens. The terms count as accepted, so an import does not wait for consent.
ContentBundleServiceDependencies installing(const AppScope& scope) {
    return {.preferences = scope.preferences,
            .folders = scope.folders,
            .storage = scope.resourceStorage,
            .termsAccepted = [] { return true; }};
}

// Climbs from a section through its parents to the nearest ScrollColumn and stops there; a section
// outside such a column is left where it is.
void scrollStorageIntoView(TestApp& app) {
    for (auto* section : app->all<ResourceStorageSection>()) {
        for (QWidget* up = section->parentWidget(); up; up = up->parentWidget()) {
            if (auto* scroller = qobject_cast<ScrollColumn*>(up)) {
                scroller->reveal(*section, 0.0, {});
                break;
            }
        }
    }
    app->settle();
}

const Scene storage(
    "content-storage",
    [](TestApp& app, const Shoot& shoot) {
        // Imported before the sheet opens, so that there is content to measure and to move.
        ContentBundleService bundles(installing(app.context()));
        await(bundles.importContentBundle(fixtureBundle(u"ofxguide-eng-41"_s)));
        app.context().navigator.showAppInfoSheet();
        std::ignore = app->find(app.l10n().resourceStorageMoveTo(u"Kit"_s));
        const auto arrange = [&app] { scrollStorageIntoView(app); };
        shoot(u"storage-places"_s, arrange);
        // A move that another sheet started, as the section follows it: copying, then checking.
        ResourceMigrationActivity& activity = app.context().resourceMigration;
        // No file moves here: the activity is set by hand, in the order a move reports. Copying
        // stands at about 36 percent (1,234,567 of 3,456,789 bytes) and checking at about 68.
        activity.begin();
        activity.updateCopy(1'234'567, 3'456'789);
        std::ignore = app->find(u"resourceMigrationStop"_s);
        shoot(u"storage-copying"_s, arrange);
        activity.beginVerify(3'456'789);
        activity.updateVerify(2'345'678, 3'456'789);
        shoot(u"storage-checking"_s, arrange);
        // The simulated move has to end before the real one: the move button must be back before
        // it can be clicked.
        activity.end();
        std::ignore = app->find(app.l10n().resourceStorageMoveTo(u"Kit"_s));
        app->click(app.l10n().resourceStorageMoveTo(u"Kit"_s));
        std::ignore = app->find(app.l10n().resourceStorageMoveSucceeded());
        // The sizes of the places are measured again after a move.
        for (const auto* section : app->all<ResourceStorageSection>()) {
            std::ignore = waitUntil([section] { return !section->isLoading(); });
        }
        shoot(u"storage-moved"_s, arrange);
        // Clears the message of the move, so that the wait below is met by the message about the
        // folder and not by an older one.
        app.context().ui.snackBars.clear();
        app.desktop.revealFails = true;
        app->click(app.l10n().resourceStorageShowContentFolder());
        std::ignore = waitUntil([&app] { return !app.snackBarText().isEmpty(); });
        shoot(u"storage-folder-unshown"_s, arrange);
        app.context().ui.snackBars.clear();
        // The card's folder stays on disk after the run, so the content moved there is deleted.
        QDir(scenesCard() + u"/orvel_resources"_s).removeRecursively();
    },
    withScenesCard);

/// The engines of the download screen on the application's own services, as the screen makes
/// them, over a plain page; everything listed counts as on the device.
struct Engines : GetContentListing {
    explicit Engines(TestApp& app) : app(app) {
        const AppScope& scope = app.context();
        page = new QWidget;
        app.show(page);
        // Made before the card service callback can run, since that callback dereferences
        // `location`.
        location = scope.makeStorageLocation();
        GetContentServices services = scope.getContent.services;
        services.makeCardService = [this](CatalogService&) {
            return std::make_unique<PreloadedResourceCardService>(
                this->app.context().preferences, *location, &this->app.context().catalog);
        };
        // The catalog belongs to the application, so its shared pointer gets a deleter that does
        // nothing. The content readers are built from two null pointers.
        context = std::make_shared<ContentEngineContext>(ContentEngineContext{
            .services = std::move(services),
            .catalog = std::shared_ptr<CatalogService>(&scope.catalog, [](CatalogService*) {}),
            .bundles = bundles,
            .readers = std::make_shared<ContentReaders>(nullptr, nullptr),
            .page = page,
            .view = std::make_shared<GetContentDialogs>(scope.ui, scope.contentTerms, page),
            .listing = this,
        });
        // The order follows the dependencies: audio needs the downloads, while transfers and
        // removal need the audio.
        downloads = std::make_shared<ContentDownloads>(context);
        audio = std::make_shared<AudioDownloads>(context, downloads);
        transfers = std::make_shared<ContentTransfers>(context, audio);
        removal = std::make_shared<ContentRemoval>(context, audio);
    }

    // Replaces the list that `installedEntries` returns by reference, so references into the old
    // entries do not hold across a reload.
    QCoro::Task<> list() { installed = co_await bundles->listInstalledEntries(); }
    QCoro::Task<> reloadInstalledNow() override { return list(); }
    void syncBadgeCount() override {}
    const QList<CatalogEntry>& installedEntries() const override { return installed; }
    bool isOnDevice(const CatalogEntry&) const override { return true; }
    QString downloadLabel(const CatalogEntry& entry) const override { return entry.bookName; }

    // Has to stay declared above `bundles`, whose initializer reads it: members are initialized in
    // the order of declaration.
    TestApp& app;
    QWidget* page = nullptr;
    std::unique_ptr<ResourceStorageLocationService> location;
    std::shared_ptr<ContentBundleService> bundles =
        std::make_shared<ContentBundleService>(installing(app.context()));
    // Empty until `list` has been awaited once; an import by itself does not fill it.
    QList<CatalogEntry> installed;
    std::shared_ptr<const ContentEngineContext> context;
    std::shared_ptr<ContentDownloads> downloads;
    std::shared_ptr<AudioDownloads> audio;
    std::shared_ptr<ContentTransfers> transfers;
    std::shared_ptr<ContentRemoval> removal;
};

const Scene sheets("content-sheets", [](TestApp& app, const Shoot& shoot) {
    Engines engines(app);
    await(engines.bundles->importContentBundle(fixtureBundle(u"ofxbible-eng-41"_s)));
    // Needed after the import, as both the byte total and the entry used below are read from this
    // list.
    await(engines.list());
    qint64 installedBytes = 0;
    for (const CatalogEntry& entry : engines.installed) {
        installedBytes += entry.sizeBytes;
    }
    showCatalogActions(app.context().ui, engines.page,
                       {.installedBytes = installedBytes,
                        .cachedBytes = app.context().contentCache.totalCachedBytes()},
                       engines.transfers, engines.removal,
                       {.generateDownloadLinks = [] {}, .refresh = [] {}});
    std::ignore = app->find(app.l10n().removeAllContentAction());
    shoot(u"content-actions"_s);
    app->goBack();
    app->settle();
    // A copy, so the count of two audio files, set to have the sheet offer their removal, changes
    // neither the list nor the stored bundle. With no entry installed, `value(0)` would give a
    // default one.
    CatalogEntry bible = engines.installed.value(0);
    bible.audioFileCount = 2;
    showRemoveEntriesSheet(app.context().ui, engines.page, engines.removal, engines.transfers,
                           {bible}, u"Mark"_s);
    std::ignore = app->find(app.l10n().removeAudioAction());
    shoot(u"content-remove-sheet"_s);
    app->click(app.l10n().removeAction());
    std::ignore = app->find(app.l10n().removeFromDeviceTitle());
    shoot(u"content-remove-confirm"_s);
    // Answers no, so the bundle is not removed.
    app->click(app.l10n().noButton());
    app->settle();
    // What is awaited here is the dialog's appearance, not its end; it stays open until `close()`
    // is called on the handle.
    BusyDialog busy =
        await(BusyDialog::show(app.context().ui, {.message = app.l10n().importingBundle(),
                                                  .size = BusyDialogSize::Compact}));
    shoot(u"content-busy"_s);
    busy.close();
    app->settle();
    // The task ends with the user's answer, so it is held while the dialog is shot and awaited
    // after the dismissal. The offer dialog below is handled in the same way.
    auto asking = showPreloadedCardLowSpaceDialog(app.context().ui);
    std::ignore = app->find(app.l10n().preloadedCardLowSpaceConfirm());
    shoot(u"content-card-low-space"_s);
    app->click(app.l10n().preloadedCardLowSpaceDismiss());
    std::ignore = await(std::move(asking));
    app->settle();
    auto offering = showPreloadedCardOfferDialog(app.context().ui,
                                                 PreloadedCardForkReason::internalResourcesPresent);
    std::ignore = app->find(app.l10n().preloadedCardOfferConfirm());
    shoot(u"content-card-offer"_s);
    app->click(app.l10n().preloadedCardOfferDismiss());
    std::ignore = await(std::move(offering));
    app->settle();
});

/// A guide to Mark whose step audio the scene's own server serves.
void writeGuide(const TestApp& app, const ScriptedHttpsServer& server) {
    QStringList audio;
    // Builds the elements of a JSON array: six quoted addresses, from /mrk/1.mp3 to /mrk/6.mp3, on
    // the scene's server.
    for (int step = 1; step <= 6; ++step) {
        audio.append(u"\""_s + server.url(u"/mrk/%1.mp3"_s.arg(step)).toString() + u"\""_s);
    }
    const QString folder =
        QDir(app.profile.supportPath()).filePath(u"content_bundles/ofxguide/eng/41"_s);
    makeFile(folder + u"/manifest.json"_s,
             R"({"contentType":"study_guide","publisher":"ofxguide","version":"1"})");
    // The text holds a single %1, which takes the joined addresses. The reference agrees with the
    // title: 41001001 is book 41, chapter 1, verse 1.
    makeFile(folder + u"/book.json"_s, uR"({"book_number": 41, "book_name": "Mark", "pericopes": [
        {"id": "mrk-1-1", "title": "Mark 1:1-8", "index_reference": "41001001-41001008",
         "audio_mp3": [%1]}]})"_s.arg(audio.join(u','))
                                           .toUtf8());
}

const Scene welcomeDownload(
    "welcome-download",
    [](TestApp& app, const Shoot& shoot) {
        // Held so that it can go, which ends the transfer it keeps stalled.
        auto server = std::make_unique<ScriptedHttpsServer>([](const ReceivedRequest& request) {
            return ScriptedResponse{.body = "audio of " + request.path};
        });
        const AppScope& scope = app.context();
        writeGuide(app, *server);
        // The starter download gets pointers to these readers. They are declared before the flow
        // and so are destroyed after it.
        InstalledReaders readers(scope.preferences, scope.folders, scope.resourceStorage,
                                 scope.contentTerms.endUserTerms);
        WelcomeServices welcome = scope.welcome.services;
        welcome.starterDownload = {&scope.contentCache, &readers.bible, &readers.guides,
                                   &app.network};
        WelcomeFlow flow(welcome, Locale::system());
        // Prepared before the step is created, so that its first picture already shows what there
        // is to download.
        await(flow.starterDownload().prepare(flow.uiLanguage()));
        // Padded and narrowed as the welcome screen shows its steps.
        auto* page = new QWidget;
        page->setLayout(
            column({.padding = {32, 24, 32, 24}, .justify = Align::Center, .maxWidth = 480},
                   {createDownloadStep(scope.ui, flow)}));
        app.show(page);
        shoot(u"welcome-download-books"_s);
        // The first file stalls until the server goes, so the progress shows.
        ScriptedHttpsServer& stalling = *server;
        server->setScript([&stalling](const ReceivedRequest& request) {
            // The request being answered is already counted, so a size of 1 means the first one.
            // It is cut at byte 0 and stalls; later requests get their full body.
            if (stalling.requests().size() == 1) {
                return ScriptedResponse{.body = "audio", .cutAfter = 0, .stallAtCut = true};
            }
            return ScriptedResponse{.body = "audio of " + request.path};
        });
        auto downloading = flow.starterDownload().startDownload();
        std::ignore = app->find(app.l10n().welcomeDownloadingFiles());
        shoot(u"welcome-download-running"_s);
        // Cancelled first, so that the end of the stalled transfer does not lead on to the next
        // file. Awaiting before the server has gone could wait on the stall without end.
        flow.starterDownload().cancelDownload();
        server.reset();
        await(std::move(downloading));
        app->settle();
        shoot(u"welcome-download-done"_s);
    },
    {.trustsTestServers = true});

} // namespace
} // namespace orvel::test
