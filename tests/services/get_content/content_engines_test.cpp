/*
 * Drives the content engines (downloads, book audio, transfers, removal and the reload of readers)
 * against a scripted HTTPS server and a temporary profile. A fixture points the catalogue's
 * addresses at that server and hands the engines one shared context, so what one engine installs
 * or caches is what the next one finds. Outcomes are read from outside: the catalogue's status,
 * the disk listing, snack bar texts, files left in the downloads folder and the requests the
 * server received. A call starts its work at once and returns a task, so many tests act between
 * the call and the await: they close the screen, tap again, hold a response or answer a dialog. A
 * task that asks a question has to be answered before it is awaited, or the await has nothing to
 * end it.
 */
#include "l10n/display_text.h"
#include "models/content/catalog_rules.h"
#include "platform/preferences/preference_store.h"
#include "screens/get_content/dialogs/get_content_dialogs.h"
#include "services/content/catalog/catalog_service.h"
#include "services/content/catalog/preloaded_resource_cards.h"
#include "services/content/content_cache_service.h"
#include "services/content/end_user_terms.h"
#include "services/content/install/content_bundle_service.h"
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
#include "services/get_content/running_content_work.h"
#include "services/readers/bible/bible_service.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/app/test_app.h"
#include "support/content/fixture_content.h"
#include "support/content/test_archive.h"
#include "support/network/scripted_https_server.h"
#include "support/platform/folder_snapshot.h"
#include "support/platform/temp_profile.h"
#include "support/readers/installed_readers.h"
#include "utils/files.h"
#include "utils/json.h"
#include "views/kit/overlays/snack_bar.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::ReceivedRequest;
using test::ScriptedHttpsServer;
using test::ScriptedResponse;

// The host that the fixture catalogue's addresses carry. The constructor swaps it for the scripted
// server's address, so an entry left with this host would not reach that server.
const QString fixtureHost = u"https://content.orvel.test"_s;

// Wraps a ready value as the task that the free-space hook has to return. The value is a by-value
// parameter, so it lives in the coroutine's own frame and does not depend on the lambda that made
// the call.
QCoro::Task<std::optional<qint64>> givenFreeBytes(std::optional<qint64> bytes) {
    co_return bytes;
}

/// The disk's listing as the page's controller keeps it, with the catalogue's word on what is on
/// the device, and each entry named by its id.
class ListedBundles : public GetContentListing {
public:
    ListedBundles(std::shared_ptr<ContentBundleService> bundles, CatalogService& catalog)
        : _bundles(std::move(bundles)), _catalog(catalog) {}

    // Replaces the whole list once the bundle service answers; until then readers of the list see
    // the earlier result. The member object itself stays in place, so references handed out by
    // installedEntries() remain valid across reloads.
    QCoro::Task<> list() { _installed = co_await _bundles->listInstalledEntries(); }
    QCoro::Task<> reloadInstalledNow() override { return list(); }
    void syncBadgeCount() override {}
    const QList<CatalogEntry>& installedEntries() const override { return _installed; }
    // Either source is enough: an entry found by the last listing counts even if the catalogue
    // calls it available, and one the catalogue marks otherwise counts before any listing has run.
    bool isOnDevice(const CatalogEntry& entry) const override {
        return std::ranges::any_of(
                   _installed,
                   [&entry](const CatalogEntry& known) { return known.id == entry.id; }) ||
               _catalog.statusOf(entry) != BundleStatus::available;
    }
    QString downloadLabel(const CatalogEntry& entry) const override { return entry.id; }

private:
    std::shared_ptr<ContentBundleService> _bundles;
    CatalogService& _catalog;
    QList<CatalogEntry> _installed;
};

/// The fixture content served over HTTPS, a profile with a project, and the engines made on it as
/// the download screen makes them.
class ContentEngines : public testing::Test {
protected:
    ContentEngines() {
        const QString folder = test::fixtureContentFolder();
        const Json catalog = parseJson(readFile(folder + u"/catalog.json"_s));
        const QString base = _server.url(u"/x"_s).toString().chopped(2);
        for (const Json& item : catalog.at("bundles")) {
            CatalogEntry entry = CatalogEntry::fromJson(item);
            entry.url.replace(fixtureHost, base);
            entry.audioPackUrl.replace(fixtureHost, base);
            _entries.insert(entry.id, entry);
        }
        // A raw pointer, because several tests delete the page midway to stand for a closed
        // screen. The member is not reset by that, so nothing may use it after such a delete.
        _view = new QWidget;
        _app.show(_view);
        const AppScope& scope = _app.context();
        // The internal root may be given too little room, and a memory card plenty.
        _location = std::make_unique<ResourceStorageLocationService>(
            scope.preferences, scope.folders, scope.resourceStorage, scope.clock,
            ResourceStorageOperations{
                .listRemovableVolumes =
                    [this] {
                        // Looked up at each call, so a test can put the card in after the fixture
                        // is built just by setting its path. An empty path stands for no card.
                        return _card.isEmpty() ? QList<Json>{}
                                               : QList<Json>{{{"path", _card.toStdString()},
                                                              {"label", "Kit"},
                                                              {"writable", true}}};
                    },
                .readFreeBytes =
                    [this](const QString& path) {
                        // The check for an empty path is needed because startsWith() is true for
                        // an empty string: without it, having no card would make each path look
                        // roomy. With a card at /t/card, /t/card/a reports 2^40 bytes and other
                        // paths report _internalFreeBytes, which is nullopt until a test sets it.
                        return givenFreeBytes(path.startsWith(_card) && !_card.isEmpty()
                                                  ? std::optional<qint64>(1LL << 40)
                                                  : _internalFreeBytes);
                    }});
        // A copy, so the factories and the cache provider replaced below change what these engines
        // use and leave the application's own set as it was.
        GetContentServices services = scope.getContent.services;
        services.cacheProvider = &_provider;
        services.makeCardService = [this](CatalogService&) {
            return std::make_unique<PreloadedResourceCardService>(
                _app.context().preferences, *_location, &_app.context().catalog);
        };
        // The catalogue passed in is ignored, since packImport() reaches the same application
        // catalogue that status() reads. An import is therefore visible to the tests' checks.
        services.makePackImport = [this](std::shared_ptr<CatalogService>) { return packImport(); };
        services.makePackExport = [this](ContentBundleService& bundles) {
            const AppScope& app = _app.context();
            return std::make_unique<ResourcePackExportService>(bundles, app.contentCacheService,
                                                               app.folders, app.clock);
        };
        // The catalogue belongs to the application, so its shared pointer gets a deleter that does
        // nothing; a normal one would delete an object it does not own. The listing, the readers
        // and the cache provider are likewise pointed to as fixture members and have to outlive
        // the work that uses them.
        auto context = std::make_shared<ContentEngineContext>(ContentEngineContext{
            .services = std::move(services),
            .catalog = std::shared_ptr<CatalogService>(&scope.catalog, [](CatalogService*) {}),
            .bundles = _bundles,
            .readers = std::make_shared<ContentReaders>(&_readers.bible, &_readers.guides),
            .page = _view,
            .view = std::make_shared<GetContentDialogs>(scope.ui, scope.contentTerms, _view),
            .listing = &_listing,
        });
        _context = context;
        // The order follows the constructor arguments: audio needs the downloads engine, because a
        // book's text comes before its audio, and transfers and removal both need the audio
        // engine.
        _downloads = std::make_shared<ContentDownloads>(context);
        _audio = std::make_shared<AudioDownloads>(context, _downloads);
        _transfers = std::make_shared<ContentTransfers>(context, _audio);
        _removal = std::make_shared<ContentRemoval>(context, _audio);
        // Awaited here so that a test body starts with a cache provider that has finished its
        // start-up and can answer isCached() and allCached().
        test::await(_provider.initialize());
    }

    // Runs before the members are destroyed, so the readers can still be asked. A background walk
    // that is still going at the end of a test makes that test fail.
    ~ContentEngines() override { EXPECT_TRUE(_readers.walksEnded()); }

    std::unique_ptr<ResourcePackImportService> packImport() {
        const AppScope& app = _app.context();
        CatalogService& catalog = app.catalog;
        // The ledger's two callbacks hold the catalogue by reference, so the returned service must
        // not be used after _app is gone. Through them, a pack that is taken in marks its bundles
        // as installed.
        return std::make_unique<ResourcePackImportService>(ResourcePackImportDependencies{
            .preferences = app.preferences,
            .folders = app.folders,
            .storage = app.resourceStorage,
            .cache = app.contentCacheService,
            .ledger = {.ensureInitialized = [&catalog] { return catalog.initialize(); },
                       .markInstalled =
                           [&catalog](const QString& id, const QString& version) {
                               catalog.markInstalled(id, version);
                           }}});
    }

    QCoro::Task<> listInstalled() { co_await _listing.list(); }

    /// The downloads of the next screen shown, `page`, on the same running work.
    std::shared_ptr<ContentDownloads> nextScreenDownloads(QWidget& page) {
        _app.show(&page);
        // The copy shares the catalogue, bundles, readers and listing with the first screen
        // through its pointers; just the page and its dialogs are replaced. The caller owns the
        // page and decides when it closes.
        auto next = std::make_shared<ContentEngineContext>(*_context);
        next->page = &page;
        next->view = std::make_shared<GetContentDialogs>(_app.context().ui,
                                                         _app.context().contentTerms, &page);
        return std::make_shared<ContentDownloads>(next);
    }

    // Returned by value, so a test may edit an address without touching the stored entry. An
    // unknown id gives a default entry with an empty id and not an error, so a mistyped id shows
    // up later as an odd result.
    [[nodiscard]] CatalogEntry entry(const QString& id) const { return _entries.value(id); }
    [[nodiscard]] QString root() const { return _app.profile.supportPath(); }
    [[nodiscard]] QStringList downloadsLeft() const {
        // A downloads folder that does not exist gives an empty list too, so an empty result means
        // that no file is there, not that the folder was made.
        return QDir(root() + u"/catalog_downloads"_s).entryList(QDir::Files);
    }
    [[nodiscard]] BundleStatus status(const QString& id) const {
        return _app.context().catalog.statusOf(entry(id));
    }
    /// The snack bars shown so far, in order, each taken off the window.
    [[nodiscard]] QStringList snackBars() const {
        QStringList texts;
        SnackBarHost& bars = _app.context().ui.snackBars;
        // Collects until 400 ms pass without a bar. Hiding the current one lets a queued one come
        // up: with A and B waiting, the loop takes A, hides it, takes B, then times out and
        // returns both. A call that expects silence costs that full wait, and a second call sees
        // just what came since the first.
        while (test::waitUntil([&] { return !bars.currentText().isEmpty(); },
                               std::chrono::milliseconds(400))) {
            texts.append(bars.currentText());
            bars.hideCurrent();
        }
        return texts;
    }
    // Counts by the start of the path, so "/bundles/" covers the ZIPs, "/packs/" the audio packs
    // and "/media/" single audio files. Requests that were answered with an error count as well.
    [[nodiscard]] int requestsFor(const QByteArray& prefix) const {
        return int(std::ranges::count_if(_server.requests(), [&prefix](const ReceivedRequest& r) {
            return r.path.startsWith(prefix);
        }));
    }

    QString _card;
    // Nullopt means that the free space is not known, and downloads go ahead in that state; a test
    // sets a small number to bring up the shortage.
    std::optional<qint64> _internalFreeBytes;
    // Paths whose body is replaced by filler of the same length. These sets are declared before
    // the server so that they exist when its handler first runs and are still there while the
    // server is being destroyed.
    QSet<QString> _corrupt;
    /// Half sent, then held until the server releases them.
    QSet<QString> _stalled;
    // The checks run in order. Media addresses have no fixture file behind them and are answered
    // first; then comes the file lookup, then stalling, then corruption. A path in both sets is
    // therefore sent with its true bytes, since stalling is decided first.
    ScriptedHttpsServer _server{[this](const ReceivedRequest& request) {
        const QString path = QString::fromUtf8(request.path);
        if (path.startsWith(u"/media/"_s)) {
            return path.contains(u"missing"_s) ? ScriptedResponse{.status = 404, .body = "gone"}
                                               : ScriptedResponse{.body = "audio"};
        }
        const auto bytes = tryReadFile(test::fixtureContentFolder() + path, 1LL << 30);
        if (!bytes) {
            return ScriptedResponse{.status = 404, .body = "missing"};
        }
        if (_stalled.contains(path)) {
            // Half the body goes out and the connection then waits: for 1001 bytes, integer
            // division sends 500. The download is thus surely unfinished until the test calls
            // releaseStalled().
            return ScriptedResponse{
                .body = *bytes, .cutAfter = bytes->size() / 2, .stallAtCut = true};
        }
        // The filler keeps the file's length, so the size alone does not give the damage away and
        // the content has to be checked.
        return ScriptedResponse{.body = _corrupt.contains(path) ? QByteArray(bytes->size(), 'x')
                                                                : *bytes};
    }};
    // Declared after the server because it needs the port, which also means that the application
    // is destroyed first and the server is still there while it winds down. The members below are
    // built from _app and depend on this order in the same way.
    test::TestApp _app{
        {.catalogHost = u"127.0.0.1:%1"_s.arg(_server.port()), .trustsTestServers = true}};
    QHash<QString, CatalogEntry> _entries;
    QWidget* _view = nullptr;
    std::unique_ptr<ResourceStorageLocationService> _location;
    test::InstalledReaders _readers{_app.context().preferences, _app.context().folders,
                                    _app.context().resourceStorage,
                                    _app.context().contentTerms.endUserTerms};
    // The terms are asked for at the time of use and not stored, so a test that accepts them
    // midway changes what the same service will import.
    std::shared_ptr<ContentBundleService> _bundles =
        std::make_shared<ContentBundleService>(ContentBundleServiceDependencies{
            .preferences = _app.context().preferences,
            .folders = _app.context().folders,
            .storage = _app.context().resourceStorage,
            .termsAccepted = [this] {
                return _app.context().contentTerms.endUserTerms.accepted();
            }});
    ContentCacheProvider _provider{_app.context().contentCacheService};
    ListedBundles _listing{_bundles, _app.context().catalog};
    // A reference to the listing's own member, not a snapshot: after a reload, tests see the new
    // list here without asking again.
    const QList<CatalogEntry>& _installed = _listing.installedEntries();
    // The context and engines come last and are therefore released before the listing, provider
    // and readers they point at.
    std::shared_ptr<const ContentEngineContext> _context;
    std::shared_ptr<ContentDownloads> _downloads;
    std::shared_ptr<AudioDownloads> _audio;
    std::shared_ptr<ContentTransfers> _transfers;
    std::shared_ptr<ContentRemoval> _removal;
};

TEST_F(ContentEngines, DownloadsAnEntryInstallsItAndSaysSo) {
    const CatalogEntry guide = entry(u"ofxguide-eng-41"_s);
    auto running = _downloads->download(guide);
    // Checked before anything is awaited: the entry is registered during the call itself, which is
    // what lets a second tap find it.
    EXPECT_TRUE(_downloads->isDownloading(guide.id));
    EXPECT_EQ(test::await(std::move(running)), DownloadResult::succeeded());
    EXPECT_EQ(status(guide.id), BundleStatus::installed);
    EXPECT_FALSE(_downloads->hasRunningDownloads());
    EXPECT_EQ(snackBars(), QStringList{guide.id + u" ✓"_s});
    EXPECT_TRUE(downloadsLeft().isEmpty()) << "the ZIP goes once it is installed";
    // The listing may be refreshed after the download has given its result, so the test waits for
    // it instead of reading it straight away.
    ASSERT_TRUE(test::waitUntil([&] { return !_installed.isEmpty(); }));
    EXPECT_EQ(_installed[0].id, guide.id);

    EXPECT_EQ(test::await(_downloads->download(guide)), DownloadResult::skipped())
        << "nothing is left to download";
}

TEST_F(ContentEngines, ADownloadFinishesAfterTheScreenCloses) {
    const CatalogEntry guide = entry(u"ofxguide-eng-41"_s);
    auto running = _downloads->download(guide);
    // The download is under way and its page goes. The engine itself is kept by the fixture, so
    // the work has to finish without touching the deleted widget or showing a bar on it.
    delete _view;
    EXPECT_EQ(test::await(std::move(running)), DownloadResult::succeeded());
    EXPECT_EQ(status(guide.id), BundleStatus::installed);
    EXPECT_TRUE(snackBars().isEmpty()) << "nothing shows once the screen is gone";
    EXPECT_TRUE(downloadsLeft().isEmpty());
}

TEST_F(ContentEngines, ClearsLeftDownloadsOnlyWhileNoDownloadOrMoveMayUseThem) {
    // A finished file while a download runs may be the one it installs; a move takes it along.
    RunningContentWork& work = _context->services.work;
    ResourceStorageState& storage = _app.context().resourceStorage;
    struct Case {
        bool downloading;
        bool moving;
        bool kept;
    };
    // The first two cases each block the clearing by one condition alone, so a check that needed
    // both would fail them; the third shows that the same file does go when neither holds.
    for (const Case& at :
         {Case{true, false, true}, Case{false, true, true}, Case{false, false, false}}) {
        SCOPED_TRACE(testing::Message() << at.downloading << at.moving);
        QFile file(test::makeFile(root() + u"/catalog_downloads/ofxguide-eng-41.zip"_s));
        // The file has to be open for setFileTime() to work, and ReadWrite keeps its content. The
        // time is set a minute back, so the file does not pass for one that has just been written.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite) &&
                    file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-60),
                                     QFileDevice::FileModificationTime));
        file.close();
        if (at.downloading) {
            // The running download belongs to a different entry than the file. Any download at all
            // holds the clearing back, not just one that matches the file's name.
            ASSERT_TRUE(work.beginDownload(u"ofxtn-eng-41"_s));
        }
        storage.setMigrationRunning(at.moving);
        test::await(_downloads->removeFilesLeftByCutInstalls());
        EXPECT_EQ(downloadsLeft().size(), at.kept ? 1 : 0);
        // Both conditions are undone after each case, including those that never began a download,
        // so that the next case starts from its own settings alone.
        work.endDownload(u"ofxtn-eng-41"_s);
        storage.setMigrationRunning(false);
    }
}

TEST_F(ContentEngines, ADownloadTappedWhileLeftFilesAreClearedWaitsForTheClearing) {
    // Among many left files lies the entry's own finished ZIP, which the download would take as
    // done while the clearing deletes it.
    const CatalogEntry guide = entry(u"ofxguide-eng-41"_s);
    const QString folder = root() + u"/catalog_downloads/"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    // The copy gets the very name that the download would write to, as worked out from the
    // address. Under another name it would be one more stray file and the test would prove
    // nothing.
    ASSERT_TRUE(QFile::copy(test::fixtureBundle(guide.id),
                            folder + catalogDownloadFileName(guide.url).value()));
    // The number of files makes the clearing take long enough for the download to start while it
    // is still going on.
    for (int left = 0; left < 3000; ++left) {
        QFile file(folder + u"left-%1.zip"_s.arg(left));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    auto clearing = _downloads->removeFilesLeftByCutInstalls();
    auto running = _downloads->download(guide);
    // Waits for either sign that the download has moved on. A request alone would not do: if it
    // took the ZIP lying there as finished, it would end without asking the server.
    ASSERT_TRUE(test::waitUntil([&] { return requestsFor("/bundles/") > 0 || running.isReady(); }));
    // Whichever sign came, the clearing has to be over by then.
    EXPECT_TRUE(clearing.isReady()) << "the download used the folder while it was cleared";
    EXPECT_EQ(test::await(std::move(running)), DownloadResult::succeeded());
    EXPECT_EQ(status(guide.id), BundleStatus::installed);
    EXPECT_TRUE(downloadsLeft().isEmpty());
}

TEST_F(ContentEngines, EntriesWhoseAddressesEndAlikeDownloadInTurn) {
    const CatalogEntry guide = entry(u"ofxguide-eng-41"_s);
    CatalogEntry notes = entry(u"ofxtn-eng-41"_s);
    const QString name = catalogDownloadFileName(guide.url).value();
    const QString elsewhere = test::fixtureContentFolder() + u"/elsewhere/"_s;
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    // QFile::copy() does not overwrite, and this folder lies among the fixtures and not in the
    // temporary profile, so a file from an earlier run would make the copy fail.
    QFile::remove(elsewhere + name);
    ASSERT_TRUE(QFile::copy(test::fixtureBundle(notes.id), elsewhere + name));
    // The address now ends in the guide's file name but serves the notes' ZIP. Both downloads
    // would use one file in the downloads folder, though they are separate entries.
    notes.url.replace(u"/bundles/"_s + notes.id + u".zip"_s, u"/elsewhere/"_s + name);
    ASSERT_EQ(catalogDownloadFileName(notes.url), name);

    _stalled.insert(u"/bundles/"_s + name);
    auto first = _downloads->download(guide);
    ASSERT_TRUE(test::waitUntil([&] { return requestsFor("/bundles/") > 0; }));
    auto second = _downloads->download(notes);
    // A download that waits for its turn already counts as running, so the screen can show it and
    // a second tap does not start it twice.
    EXPECT_TRUE(_downloads->isDownloading(notes.id));
    // Proves an absence, so it has to wait: the first response is held at half, and for 500 ms no
    // request for the second file may arrive.
    EXPECT_FALSE(test::waitUntil([&] { return requestsFor("/elsewhere/") > 0; },
                                 std::chrono::milliseconds(500)))
        << "the second download wrote the file of the first";
    // Cleared before the release, so that a fresh request for the same path would get the whole
    // file and not be held again.
    _stalled.clear();
    _server.releaseStalled();
    EXPECT_EQ(test::await(std::move(first)), DownloadResult::succeeded());
    EXPECT_EQ(test::await(std::move(second)), DownloadResult::succeeded());
    EXPECT_EQ(status(guide.id), BundleStatus::installed);
    EXPECT_EQ(status(notes.id), BundleStatus::installed);
    EXPECT_TRUE(downloadsLeft().isEmpty());
}

TEST_F(ContentEngines, ClearsNoFileBeyondALinkInPlaceOfTheDownloadsFolder) {
    const QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    QFile file(test::makeFile(elsewhere.filePath(u"letter.zip"_s)));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite) &&
                file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-60),
                                 QFileDevice::FileModificationTime));
    file.close();
    const QString folder = root() + u"/catalog_downloads"_s;
    // A link cannot be made where something already exists, so a real folder has to go first.
    ASSERT_TRUE(!QFileInfo::exists(folder) || QDir(folder).removeRecursively());
    // The clearing now finds a folder name that leads out of the profile. The old ZIP behind it
    // would qualify by age and ending, so just noticing the link keeps it.
    ASSERT_TRUE(QFile::link(elsewhere.path(), folder));

    test::await(_downloads->removeFilesLeftByCutInstalls());
    EXPECT_TRUE(file.exists()) << "a file outside the downloads folder was deleted";
}

TEST_F(ContentEngines, ADownloadThatOutlivesTheApplicationEndsQuietly) {
    auto running = _downloads->download(entry(u"ofxguide-eng-41"_s));
    ASSERT_TRUE(_downloads->isDownloading(u"ofxguide-eng-41"_s));
    // Stops the application while the entry is registered and its task pending. What counts is
    // that the task ends at all; its result is not checked, as no particular one is promised.
    _app.stop();
    EXPECT_TRUE(test::waitUntil([&] { return running.isReady(); }));
}

TEST_F(ContentEngines, OffersACardOnceARunIsShortOfSpace) {
    _card = _app.profile.outsidePath(u"card"_s);
    ASSERT_TRUE(QDir().mkpath(_card));
    // With 1024 bytes free no fixture bundle fits, while the card reports plenty, so the question
    // about switching comes up.
    _internalFreeBytes = 1024;
    const QList<CatalogEntry> section = {entry(u"ofxguide-eng-41"_s), entry(u"ofxtn-eng-41"_s)};
    auto declining = _downloads->downloadAll(section, u"s"_s, u"Mark"_s);
    // One click for two entries: if the second asked again, its dialog would stay open and the
    // await below would not end.
    _app->clickWhenReady(_app.l10n().preloadedCardLowSpaceDismiss());
    test::await(std::move(declining));
    EXPECT_EQ(snackBars(), QStringList{u"Mark — 2 of 2 resources did not download. Not enough "
                                       u"storage. Free up space and try again."_s})
        << "the second entry fails without asking again";
    // The room is checked before anything is fetched, so a refused run costs no traffic.
    EXPECT_EQ(requestsFor("/bundles/"), 0);

    // The refusal held for that run alone. A new download asks again, and confirming first moves
    // the storage to the card and then goes on with the same download, hence the order of the two
    // bars.
    auto switching = _downloads->download(entry(u"ofxguide-eng-41"_s));
    _app->clickWhenReady(_app.l10n().preloadedCardLowSpaceConfirm());
    EXPECT_EQ(test::await(std::move(switching)), DownloadResult::succeeded());
    EXPECT_EQ(snackBars(), (QStringList{u"Using resources from Kit"_s, u"ofxguide-eng-41 ✓"_s}));
    EXPECT_TRUE(
        QFile::exists(_card + u"/orvel_resources/content_bundles/ofxguide/eng/41/book.json"_s));
}

TEST_F(ContentEngines, ABatchWithABadFileSaysWhatDidNotDownload) {
    // The bad file is the middle one of three, so the third entry shows that a failure does not
    // end the run.
    _corrupt.insert(u"/bundles/ofxotn-eng-41.zip"_s);
    const QList<CatalogEntry> section = {entry(u"ofxguide-eng-41"_s), entry(u"ofxotn-eng-41"_s),
                                         entry(u"ofxtn-eng-41"_s)};
    test::await(_downloads->downloadAll(section, u"notes_eng"_s, u"Mark"_s));
    EXPECT_EQ(snackBars(), QStringList{u"Mark — 1 of 3 resources did not download. Downloaded "
                                       u"file is corrupted. Please try again."_s});
    EXPECT_EQ(status(u"ofxguide-eng-41"_s), BundleStatus::installed);
    EXPECT_EQ(status(u"ofxotn-eng-41"_s), BundleStatus::available);
    EXPECT_FALSE(downloadsLeft().contains(u"ofxguide-eng-41.zip"_s));
    EXPECT_FALSE(downloadsLeft().contains(u"ofxtn-eng-41.zip"_s));
    EXPECT_FALSE(_downloads->isSectionDownloading(u"notes_eng"_s));
}

TEST_F(ContentEngines, ABatchGivesTheReasonOfItsFirstFailureEvenWhenItHasNone) {
    CatalogEntry unnamed = entry(u"ofxguide-eng-41"_s);
    // Cuts the address after its last slash: ".../bundles/ofxguide-eng-41.zip" becomes
    // ".../bundles/". No file name can be taken from it, so this entry fails without a reason of
    // its own, and the summary falls back to its general text.
    unnamed.url = unnamed.url.first(unnamed.url.lastIndexOf(u'/') + 1);
    _corrupt.insert(u"/bundles/ofxotn-eng-41.zip"_s);
    test::await(_downloads->downloadAll({unnamed, entry(u"ofxotn-eng-41"_s)}, u"s"_s, u"Mark"_s));
    EXPECT_EQ(snackBars(),
              QStringList{u"Mark — 2 of 2 resources did not download. Download failed"_s})
        << "a later failure's reason is not the first one's";
}

TEST_F(ContentEngines, APausedBatchFinishesTheCurrentEntryAndStaysQuiet) {
    const QList<CatalogEntry> section = {entry(u"ofxguide-eng-41"_s), entry(u"ofxtn-eng-41"_s)};
    _downloads->downloadOrPauseSection(section, u"s"_s, u"Mark"_s);
    ASSERT_TRUE(_downloads->isSectionDownloading(u"s"_s));
    // The same call starts, then pauses. The second tap comes before the event loop has turned, so
    // the first entry is still under way and is allowed to finish.
    _downloads->downloadOrPauseSection(section, u"s"_s, u"Mark"_s);
    EXPECT_TRUE(_downloads->isSectionPaused(u"s"_s));
    ASSERT_TRUE(test::waitUntil([&] { return !_downloads->isSectionDownloading(u"s"_s); }));
    EXPECT_EQ(status(u"ofxguide-eng-41"_s), BundleStatus::installed);
    EXPECT_EQ(status(u"ofxtn-eng-41"_s), BundleStatus::available);
    EXPECT_TRUE(snackBars().isEmpty()) << "a pause without failures says nothing";
}

TEST_F(ContentEngines, APausedRunResumesWhileItsEntryIsStillUnderWay) {
    struct Case {
        int tapsWhileRunning;
        bool paused;
        BundleStatus next;
    };
    // Taps made while the run goes on toggle the pause: one pauses, two resume, three pause again.
    // Whether the second entry is installed afterwards shows which state counted when the first
    // one ended.
    for (const Case& at :
         {Case{1, true, BundleStatus::available}, Case{2, false, BundleStatus::installed},
          Case{3, true, BundleStatus::available}}) {
        SCOPED_TRACE(at.tapsWhileRunning);
        // Undoes the round before. Files and catalogue mark are kept apart, so both have to go;
        // with either left, the next run could skip the entry as already there.
        for (const QString& id : {u"ofxguide-eng-41"_s, u"ofxtn-eng-41"_s}) {
            if (status(id) == BundleStatus::installed) {
                test::await(_bundles->deleteContentBundle(entry(id).publisher, u"eng"_s, 41));
                _app.context().catalog.markUninstalled(id, std::nullopt);
            }
        }
        test::await(listInstalled());
        // Holding the first entry keeps the run alive until the taps are done; otherwise it might
        // end first and a tap would start a new run.
        _stalled.insert(u"/bundles/ofxguide-eng-41.zip"_s);
        const QList<CatalogEntry> section = {entry(u"ofxguide-eng-41"_s), entry(u"ofxtn-eng-41"_s)};
        _downloads->downloadOrPauseSection(section, u"s"_s, u"Mark"_s);
        ASSERT_TRUE(test::waitUntil([&] { return _downloads->isDownloading(section[0].id); }));
        for (int tap = 0; tap < at.tapsWhileRunning; ++tap) {
            _downloads->downloadOrPauseSection(section, u"s"_s, u"Mark"_s);
        }
        EXPECT_EQ(_downloads->isSectionPaused(u"s"_s), at.paused);
        _stalled.clear();
        _server.releaseStalled();
        ASSERT_TRUE(test::waitUntil([&] { return !_downloads->isSectionDownloading(u"s"_s); }));
        EXPECT_EQ(status(u"ofxguide-eng-41"_s), BundleStatus::installed);
        EXPECT_EQ(status(u"ofxtn-eng-41"_s), at.next);
        // Takes off what this round showed, so that it does not carry over into the next one.
        std::ignore = snackBars();
    }
}

TEST_F(ContentEngines, ARunStartedOnAClosedScreenShowsAndPausesOnTheNext) {
    _stalled.insert(u"/bundles/ofxguide-eng-41.zip"_s);
    const QList<CatalogEntry> section = {entry(u"ofxguide-eng-41"_s), entry(u"ofxtn-eng-41"_s)};
    _downloads->downloadOrPauseSection(section, u"s"_s, u"Mark"_s);
    delete _view;

    // The next screen's engines, on the same running work.
    auto nextView = std::make_unique<QWidget>();
    const auto downloads = nextScreenDownloads(*nextView);
    // The second engine was built after the run began, yet it knows of it: running work is kept in
    // the shared services and not in the engine or the page.
    EXPECT_TRUE(downloads->isSectionDownloading(u"s"_s));
    EXPECT_TRUE(downloads->isDownloading(u"ofxguide-eng-41"_s));
    EXPECT_TRUE(_app.wakeLock.isEnabled()) << "the display stays awake for what this one shows";
    // Waits until the first request is out, so that the count at the end can show that neither the
    // second ask nor the resumed response led to another one.
    ASSERT_TRUE(test::waitUntil([&] { return requestsFor("/bundles/") == 1; }));
    EXPECT_EQ(test::await(downloads->download(entry(u"ofxguide-eng-41"_s))),
              DownloadResult::skipped())
        << "one download of an entry at a time, whichever screen asks";

    downloads->downloadOrPauseSection(section, u"s"_s, u"Mark"_s);
    EXPECT_TRUE(downloads->isSectionPaused(u"s"_s));
    _server.releaseStalled();
    ASSERT_TRUE(test::waitUntil([&] { return !downloads->isSectionDownloading(u"s"_s); }));
    EXPECT_EQ(status(u"ofxguide-eng-41"_s), BundleStatus::installed);
    EXPECT_EQ(status(u"ofxtn-eng-41"_s), BundleStatus::available)
        << "the run stopped before its next entry";
    EXPECT_EQ(requestsFor("/bundles/"), 1);
}

TEST_F(ContentEngines, ARunThatOutlivesItsScreenEndsWithItsSummaryOnTheNext) {
    _stalled.insert(u"/bundles/ofxguide-eng-41.zip"_s);
    _corrupt.insert(u"/bundles/ofxotn-eng-41.zip"_s);
    const QList<CatalogEntry> section = {entry(u"ofxguide-eng-41"_s), entry(u"ofxotn-eng-41"_s),
                                         entry(u"ofxtn-eng-41"_s)};
    _downloads->downloadOrPauseSection(section, u"s"_s, u"Mark"_s);
    // Makes sure the run is really in the middle of its first entry before the page goes.
    ASSERT_TRUE(test::waitUntil([&] { return requestsFor("/bundles/") == 1; }));
    delete _view;

    auto nextView = std::make_unique<QWidget>();
    const auto downloads = nextScreenDownloads(*nextView);
    // The release lets the rest of the run happen with the new page shown: the guide installs, the
    // next entry fails on its filler, and the last installs, which gives the "1 of 3".
    _server.releaseStalled();
    ASSERT_TRUE(test::waitUntil([&] { return !downloads->isSectionDownloading(u"s"_s); }));
    EXPECT_EQ(snackBars(), QStringList{u"Mark — 1 of 3 resources did not download. Downloaded "
                                       u"file is corrupted. Please try again."_s})
        << "the page shown when the run ends tells how it went, with the reason";

    // With no page left, a single download still says nothing.
    nextView.reset();
    auto running = downloads->download(entry(u"ofxbible-eng-41"_s));
    EXPECT_EQ(test::await(std::move(running)), DownloadResult::succeeded());
    EXPECT_TRUE(snackBars().isEmpty());
}

TEST_F(ContentEngines, BookAudioTakesTheTextThenThePack) {
    const CatalogEntry bible = entry(u"ofxbible-eng-41"_s);
    EXPECT_EQ(test::await(_audio->downloadBookAudio(bible)), DownloadResult::succeeded());
    EXPECT_EQ(status(bible.id), BundleStatus::installed);
    EXPECT_EQ(requestsFor("/bundles/"), 1);
    EXPECT_EQ(requestsFor("/packs/"), 1);
    EXPECT_TRUE(_audio->isAudioFullyCached(bible.id));
    // Dereferenced without a check, since a finished download has to leave the addresses known;
    // the two come from the installed text.
    EXPECT_EQ(_audio->knownAudioUrls(bible.id)->size(), 2);
    EXPECT_FALSE(_audio->isAudioDownloading(bible.id));
    EXPECT_TRUE(downloadsLeft().isEmpty()) << "neither the ZIP nor the pack is kept";
    ASSERT_TRUE(test::waitUntil([&] { return !_installed.isEmpty(); }))
        << "the text installed on the way shows in the listing";
    EXPECT_TRUE(snackBars().isEmpty());
}

TEST_F(ContentEngines, BookAudioWithoutAPackFetchesEachAddressAndCountsWhatFailed) {
    // Writes an installed bundle by hand, so that its audio addresses can point at the server's
    // media answers, one of which is a 404.
    const QString folder = root() + u"/content_bundles/ofxguide/eng/41"_s;
    test::makeFile(folder + u"/manifest.json"_s,
                   R"({"contentType":"study_guide","publisher":"ofxguide","version":"1"})");
    QStringList audio;
    for (const QString& name : {u"1"_s, u"2"_s, u"missing"_s}) {
        audio.append(u"\""_s + _server.url(u"/media/"_s + name + u".mp3"_s).toString() + u"\""_s);
    }
    test::makeFile(folder + u"/book.json"_s,
                   uR"({"book_number": 41, "book_name": "Mark", "pericopes": [{"id": "mrk-1-1",
                       "title": "Mark 1:1-8", "index_reference": "41001001-41001008",
                       "audio_mp3": [%1]}]})"_s.arg(audio.join(u','))
                       .toUtf8());
    // The engine learns of the hand-made bundle through the listing, so this has to come before
    // the audio download.
    test::await(listInstalled());
    // No pack address is given, which selects the fetch of single files. The text is installed
    // already, so the entry needs no address of its own either.
    const CatalogEntry guide{.id = u"ofxguide-eng-41"_s,
                             .contentType = ContentType::studyGuide,
                             .publisher = u"ofxguide"_s,
                             .languageCode = u"eng"_s,
                             .bookNumber = 41,
                             .audioFileCount = 3};
    EXPECT_EQ(test::await(_audio->downloadBookAudio(guide)),
              DownloadResult::failed(u"1 of 3 files failed"_s));
    EXPECT_EQ(snackBars(), QStringList{u"1 of 3 files failed"_s});
    // Three requests for three addresses: the failed one neither stops the others nor is asked for
    // again.
    EXPECT_EQ(requestsFor("/media/"), 3);
    EXPECT_FALSE(_audio->isAudioFullyCached(guide.id));
}

TEST_F(ContentEngines, BookAudioSaysWhyItsTextFailed) {
    _corrupt.insert(u"/bundles/ofxbible-eng-41.zip"_s);
    const CatalogEntry bible = entry(u"ofxbible-eng-41"_s);
    EXPECT_EQ(test::await(_audio->downloadBookAudio(bible)).kind, DownloadKind::failed);
    EXPECT_EQ(snackBars(), QStringList{bible.id + u" — Downloaded file is corrupted. Please try "
                                                  u"again."_s});
    // The text comes first, and the pack is not even asked for once the text has failed.
    EXPECT_EQ(requestsFor("/packs/"), 0);
}

TEST_F(ContentEngines, ExportedContentComesBackAfterItsRemoval) {
    const CatalogEntry bible = entry(u"ofxbible-eng-41"_s);
    ASSERT_EQ(test::await(_audio->downloadBookAudio(bible)), DownloadResult::succeeded());
    test::await(listInstalled());
    // Taken as a copy before the removal, because the addresses are read from the installed
    // content and are needed again at the end.
    const QStringList audio = *_audio->knownAudioUrls(bible.id);
    const auto exporter = _context->services.makePackExport(*_bundles);
    const auto pack = test::await(exporter->exportResources({bible}, u"x"_s));
    ASSERT_TRUE(pack);
    ASSERT_EQ(pack->exportedCount, 1);

    test::await(_removal->removeEntries({bible}, u"Mark"_s));
    EXPECT_EQ(snackBars(), QStringList{u"Mark removed"_s});
    EXPECT_EQ(status(bible.id), BundleStatus::available);
    EXPECT_FALSE(_provider.isCached(audio[0])) << "its own audio goes with it";
    ASSERT_TRUE(test::waitUntil([&] { return _installed.isEmpty(); }));

    const QString copy = _app.profile.outsidePath(u"Mark.ORVEL"_s);
    // The copy lies outside the profile and ends in capitals, so the import cannot lean on the
    // exported file's place and has to accept the ending in either case.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(copy).path()) && QFile::copy(pack->path, copy));
    const QString text = test::makeFile(_app.profile.outsidePath(u"notes.txt"_s), "hello");
    // A good file and a wrong one in one call: each gets its own bar, in the order given, and the
    // second does not undo the first.
    test::await(_transfers->importFiles({copy, text}));
    EXPECT_EQ(snackBars(),
              (QStringList{u"Bundle Imported"_s,
                           withFileEndingsIsolated(u"This is not a .orvel bundle file"_s)}));
    EXPECT_EQ(status(bible.id), BundleStatus::installed);
    EXPECT_TRUE(_provider.allCached(audio));
    EXPECT_FALSE(_transfers->isImporting());
}

TEST_F(ContentEngines, RemovesABooksAudioAndKeepsItsText) {
    const CatalogEntry bible = entry(u"ofxbible-eng-41"_s);
    ASSERT_EQ(test::await(_audio->downloadBookAudio(bible)), DownloadResult::succeeded());
    test::await(listInstalled());
    const QStringList audio = *_audio->knownAudioUrls(bible.id);
    // The task stops at its question, so it is started, answered and then awaited. Awaiting it
    // first would wait for a click that comes later.
    auto removing = _removal->confirmRemoveAudio({bible});
    _app->clickWhenReady(_app.l10n().yesButton());
    test::await(std::move(removing));
    EXPECT_EQ(snackBars(), QStringList{u"Audio removed"_s});
    EXPECT_FALSE(_provider.isCached(audio[0]));
    EXPECT_EQ(status(bible.id), BundleStatus::installed);

    // No click is made here, so this await can end just because nothing was asked.
    test::await(_removal->confirmRemoveAudio({bible}));
    EXPECT_EQ(snackBars(), QStringList{u"Nothing to remove"_s}) << "and no question is asked";
}

TEST_F(ContentEngines, AnExportOfAppOnlyContentWritesNothingAndSaysWhy) {
    // This bundle is refused without accepted terms, so they are accepted up front to get it
    // installed; the export is what the test is about.
    test::await(_app.context().contentTerms.endUserTerms.accept());
    ASSERT_TRUE(
        test::await(_bundles->importContentBundle(test::fixtureBundle(u"ofxlocked-eng-43"_s))));
    test::await(listInstalled());
    test::await(_transfers->exportEntries(_installed, u"John"_s));
    EXPECT_EQ(snackBars(), QStringList{u"1 resource stayed in the app. It cannot be shared."_s});
    EXPECT_FALSE(_transfers->isExporting());
}

TEST_F(ContentEngines, AnAppOnlyBundleIsImportedOnceTheTermsAreAccepted) {
    const QString file = _app.profile.outsidePath(u"john.orvel"_s);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()) &&
                QFile::copy(test::fixtureBundle(u"ofxlocked-eng-43"_s), file));
    auto importing = _transfers->importFiles({file});
    // The import pauses for the terms, and accepting them lets the same call go on: the file does
    // not have to be picked again.
    _app->clickWhenReady(_app.l10n().endUserTermsAccept());
    test::await(std::move(importing));
    EXPECT_EQ(snackBars(), QStringList{u"Bundle Imported"_s});
    EXPECT_EQ(status(u"ofxlocked-eng-43"_s), BundleStatus::installed);
}

TEST_F(ContentEngines, APackSaysWhatItLeftOutForUseInTheAppOnly) {
    test::await(_transfers->importFiles({test::fixturePack(u"with-app-only.orvel"_s)}));
    EXPECT_EQ(snackBars(), (QStringList{u"Bundle Imported"_s,
                                        u"1 resource was not added. It cannot be shared."_s}));
    EXPECT_EQ(status(u"ofxdict-eng-0"_s), BundleStatus::installed);
    EXPECT_EQ(status(u"ofxlocked-eng-43"_s), BundleStatus::available);
}

TEST_F(ContentEngines, APackThatBringsNothingInIsNoImport) {
    // Its one resource has no files in the pack.
    const QString pack = test::writeArchive(
        _app.profile.outsidePath(u"empty.orvel"_s),
        {{u"pack.json"_s, R"({"format":"orvel-resource-pack","version":1,"resources":[
            {"catalogId":"ofxbible-eng-41","publisher":"ofxbible","languageCode":"eng",
             "bookNumber":41,"contentType":"bible_text","version":"1","media":[]}]})"}});
    test::await(_transfers->importFiles({pack}));
    EXPECT_EQ(snackBars(), QStringList{u"Import failed. Please check the file and try again."_s});
    EXPECT_EQ(status(u"ofxbible-eng-41"_s), BundleStatus::available);
}

TEST_F(ContentEngines, RemovingEverythingCountsABundleItCouldNotRemove) {
    // Passing false keeps the bar for a finished download away, so the single bar expected at the
    // end is the removal's own.
    ASSERT_EQ(test::await(_downloads->download(entry(u"ofxguide-eng-41"_s), false)).kind,
              DownloadKind::succeeded);
    // Listed, but its publisher names no folder that may be deleted.
    test::makeFile(root() + u"/content_bundles/odd/eng/5/manifest.json"_s,
                   R"({"contentType":"bible_text","publisher":"..","languageCode":"eng",
                       "bookNumber":5,"version":"1"})");
    auto removing = _removal->confirmRemoveAllContent();
    _app->clickWhenReady(_app.l10n().yesButton());
    test::await(std::move(removing));
    EXPECT_EQ(snackBars(), QStringList{u"Could not remove from device"_s});
    // The failure of one bundle does not hold back the rest: the guide is gone although the bar
    // reports that something could not be removed.
    EXPECT_EQ(status(u"ofxguide-eng-41"_s), BundleStatus::available);
}

TEST_F(ContentEngines, RemovingEverythingRemovesWhatCameInWhileItWasConfirmed) {
    auto removing = _removal->confirmRemoveAllContent();
    // The dialog has to be open before the download starts; otherwise the content would be there
    // when the question was first put.
    ASSERT_TRUE(test::waitUntil([&] { return _app->tryFind(_app.l10n().yesButton()); }));
    ASSERT_EQ(test::await(_downloads->download(entry(u"ofxguide-eng-41"_s))).kind,
              DownloadKind::succeeded);
    _app->clickWhenReady(_app.l10n().yesButton());
    test::await(std::move(removing));
    // The download's own bar comes first, so just the last one is compared. What gets removed is
    // settled after the answer, not when the question opened.
    EXPECT_EQ(snackBars().last(), u"All downloaded content removed"_s);
    EXPECT_EQ(status(u"ofxguide-eng-41"_s), BundleStatus::available);
    EXPECT_TRUE(_installed.isEmpty());
}

TEST_F(ContentEngines, ReclaimLeavesTheCacheAloneAfterAListingThatSkippedABundle) {
    ContentCacheService& cache = _app.context().contentCacheService;
    const QString address = u"https://media.orvel.test/orphan.mp3"_s;
    ASSERT_TRUE(test::await(
        cache.importLocalFile(address, test::makeFile(_app.profile.outsidePath(u"a.mp3"_s)))));
    // A manifest that cannot be read hides what its bundle refers to. The cached file might belong
    // to it, so after such a listing nothing may be treated as an orphan.
    test::makeFile(root() + u"/content_bundles/ofxbible/eng/41/manifest.json"_s, "{ broken");
    test::await(listInstalled());
    ASSERT_TRUE(_bundles->lastListingSkippedFolders());
    test::await(_removal->reclaimOrphanCache(true));
    EXPECT_TRUE(cache.isCached(address));

    // With the broken folder gone, the next listing is complete and empty, and the same call now
    // deletes the file.
    QDir(root() + u"/content_bundles"_s).removeRecursively();
    test::await(listInstalled());
    test::await(_removal->reclaimOrphanCache(true));
    EXPECT_FALSE(cache.isCached(address)) << "with nothing installed, nothing is referenced";
}

TEST_F(ContentEngines, ReadersReloadBeforeTheirNextUseOnceTheirContentChanged) {
    ContentReaders& readers = *_context->readers;
    ASSERT_EQ(test::await(readers.guidesLoaded()), &_readers.guides);
    EXPECT_TRUE(_readers.guides.getPericopesForBook(41, u"eng"_s).isEmpty());
    // Imports behind the readers' back: nobody tells them, so the next use below still gives the
    // old, empty answer.
    ASSERT_TRUE(
        test::await(_bundles->importContentBundle(test::fixtureBundle(u"ofxguide-eng-41"_s))));
    test::await(readers.guidesLoaded());
    EXPECT_TRUE(_readers.guides.getPericopesForBook(41, u"eng"_s).isEmpty())
        << "no reload without need";

    readers.invalidateFor(entry(u"ofxguide-eng-41"_s));
    EXPECT_TRUE(readers.isGuidesStale());
    // Two callers come while the reader is stale. Both tasks have to end, and the content has to
    // be there once, hence one passage and not two.
    auto first = readers.guidesLoaded();
    auto second = readers.guidesLoaded();
    test::await(std::move(first));
    test::await(std::move(second));
    EXPECT_FALSE(readers.isGuidesStale());
    EXPECT_EQ(_readers.guides.getPericopesForBook(41, u"eng"_s).size(), 1);
}

TEST_F(ContentEngines, CallersOfAReloadEndWhenTheirReaderGoesMeanwhile) {
    ASSERT_TRUE(
        test::await(_bundles->importContentBundle(test::fixtureBundle(u"ofxbible-eng-41"_s))));
    // A reader of its own and not the fixture's, because the test destroys it while it is being
    // loaded.
    auto bible = std::make_unique<BibleService>(
        BibleServiceDependencies{.preferences = _app.context().preferences,
                                 .folders = _app.context().folders,
                                 .storage = _app.context().resourceStorage,
                                 .fingerprints = _readers.fingerprints,
                                 .terms = _app.context().contentTerms.endUserTerms,
                                 .contentLanguages = [] { return QStringList{u"eng"_s}; }});
    ContentReaders readers(bible.get(), nullptr);
    auto reloading = readers.bibleLoaded();
    auto waiting = readers.bibleLoaded();
    ASSERT_FALSE(reloading.isReady()) << "the reload reads the installed bundle off the thread";
    // Destroyed while both callers are waiting. From here on the readers have to notice that it is
    // gone, and they give null instead of the old pointer.
    bible.reset();
    EXPECT_TRUE(test::waitUntil([&] { return reloading.isReady() && waiting.isReady(); }))
        << "neither waits for a reload that was cancelled";
    EXPECT_EQ(test::await(readers.bibleLoaded()), nullptr);
}

TEST(ContentEnginesAfterTheApplication, AnImportThatOutlivesTheApplicationEndsQuietly) {
    test::TestApp app;
    auto* view = new QWidget;
    app.show(view);
    const AppScope& scope = app.context();
    // The engines and their context stay, as the flow that imports keeps them.
    GetContentServices services = scope.getContent.services;
    services.cacheProvider = nullptr;
    // Just the services, page and dialogs are filled in. The import is cut off before it would
    // need the catalogue, the bundles or the listing.
    const auto context = std::make_shared<const ContentEngineContext>(ContentEngineContext{
        .services = std::move(services),
        .page = view,
        .view = std::make_shared<GetContentDialogs>(scope.ui, scope.contentTerms, view),
    });
    const auto downloads = std::make_shared<ContentDownloads>(context);
    const auto transfers = std::make_shared<ContentTransfers>(
        context, std::make_shared<AudioDownloads>(context, downloads));
    // Queues the answer of the file dialog in advance, so that picking does not wait for anyone.
    app.fileDialogs.filesToPick.append({test::makeFile(app.profile.outsidePath(u"a.txt"_s), "a")});
    auto importing = transfers->pickAndImport();
    ASSERT_TRUE(transfers->isImporting());
    app.stop();
    EXPECT_TRUE(test::waitUntil([&] { return importing.isReady(); }));
}

TEST(ContentTransferRules, PausesLongerAfterLargerFilesAndNamesExportsByLanguage) {
    EXPECT_EQ(ContentTransfers::yieldDelayFor(u"/no/such/file"_s), std::chrono::milliseconds(12));
    // Names are trimmed and empty ones left out, so " English ", "English" and an empty name count
    // as one language and give "English-resources". Two different languages give the plain
    // "resources".
    EXPECT_EQ(ContentTransfers::exportLabelFor({{.languageName = u" English "_s},
                                                {.languageName = u"English"_s},
                                                {.languageName = {}}}),
              u"English-resources"_s);
    EXPECT_EQ(ContentTransfers::exportLabelFor(
                  {{.languageName = u"English"_s}, {.languageName = u"Español"_s}}),
              u"resources"_s);
    // Without a pack the peak is the audio alone, 10 bytes. With a pack, the pack and its unpacked
    // files lie side by side: with no pack size known the audio size stands in for it, 10 + 10 =
    // 20, and with a size of 7 it is 10 + 7 = 17.
    EXPECT_EQ(audioInstallPeakBytes({.audioSizeBytes = 10}), 10);
    EXPECT_EQ(audioInstallPeakBytes({.audioSizeBytes = 10, .audioPackUrl = u"https://p"_s}), 20);
    EXPECT_EQ(audioInstallPeakBytes(
                  {.audioSizeBytes = 10, .audioPackUrl = u"https://p"_s, .audioPackSizeBytes = 7}),
              17);
}

TEST_F(ContentEngines, TheDownloadLinksLeaveNoCopyBehindOnceDelivered) {
    const QString target = _app.profile.outsidePath(u"links.html"_s);
    _app.fileDialogs.saveTargets = {target};
    // The task asks where the file should go, so the save button is clicked before the await. The
    // path chosen is the one queued in saveTargets.
    auto delivering =
        _transfers->deliverDownloadLinks({entry(u"ofxbible-eng-41"_s)}, false, u"John"_s);
    _app->clickWhenReady(_app.l10n().exportDestinationSaveButton());
    test::await(std::move(delivering));
    EXPECT_TRUE(readFile(target).contains(entry(u"ofxbible-eng-41"_s).url.toUtf8()));
    // A function and not a stored list, as the folder has to be read anew on each try: the staged
    // copy may go a little after the delivery has ended.
    const auto staged = [this] {
        return test::filesBelow(_app.profile.folders().orvelTempDirectory(), u"*.html"_s);
    };
    EXPECT_TRUE(test::waitUntil([&] { return staged().isEmpty(); }))
        << staged().join(u' ').toStdString();
}

} // namespace
} // namespace orvel
