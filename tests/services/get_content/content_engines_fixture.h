#pragma once

#include "models/content/catalog_rules.h"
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
#include "support/app/test_app.h"
#include "support/content/fixture_content.h"
#include "support/network/scripted_https_server.h"
#include "support/platform/temp_profile.h"
#include "support/readers/installed_readers.h"
#include "support/ui/snack_bar_log.h"
#include "views/kit/overlays/snack_bar.h"

#include <QDir>

#include <gtest/gtest.h>

namespace orvel {

using test::ReceivedRequest;
using test::ScriptedHttpsServer;
using test::ScriptedResponse;

inline const QString fixtureHost = u"https://content.orvel.test"_s;

inline QCoro::Task<std::optional<qint64>> givenFreeBytes(std::optional<qint64> bytes) {
    co_return bytes;
}

/// The disk's listing as the page's controller keeps it, with the catalogue's word on what is on
/// the device, and each entry named by its id.
class ListedBundles : public GetContentListing {
public:
    ListedBundles(std::shared_ptr<ContentBundleService> bundles, CatalogService& catalog)
        : _bundles(std::move(bundles)), _catalog(catalog) {}

    /// As with the page's controller, what a listing found never takes the place of what a later
    /// listing found: a download's listing may end after the removal's that began after it.
    QCoro::Task<> list() {
        const int listing = ++_listings;
        QList<CatalogEntry> installed = co_await _bundles->listInstalledEntries();
        if (listing > _listed) {
            _listed = listing;
            _installed = std::move(installed);
        }
    }
    QCoro::Task<> reloadInstalledNow() override { return list(); }
    void syncBadgeCount() override {}
    const QList<CatalogEntry>& installedEntries() const override { return _installed; }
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
    int _listings = 0;
    int _listed = 0;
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
        _view = new QWidget;
        _app.show(_view);
        const AppScope& scope = _app.context();
        // The internal root may be given too little room, and a memory card plenty.
        _location = std::make_unique<ResourceStorageLocationService>(
            scope.preferences, scope.folders, scope.resourceStorage, scope.clock,
            ResourceStorageOperations{
                .listRemovableVolumes =
                    [this] {
                        return _card.isEmpty() ? QList<Json>{}
                                               : QList<Json>{{{"path", _card.toStdString()},
                                                              {"label", "Kit"},
                                                              {"writable", true}}};
                    },
                .readFreeBytes =
                    [this](const QString& path) {
                        if (!_card.isEmpty() && path.startsWith(_card)) {
                            return givenFreeBytes(1LL << 40);
                        }
                        if (_roomyInternalAnswers > 0) {
                            --_roomyInternalAnswers;
                            return givenFreeBytes(1LL << 40);
                        }
                        return givenFreeBytes(_internalFreeBytes);
                    }});
        GetContentServices services = scope.getContent.services;
        services.contentCache = &_provider;
        services.makeCardService = [this](CatalogService&) {
            return std::make_unique<PreloadedResourceCardService>(
                _app.context().preferences, *_location, &_app.context().catalog);
        };
        services.makePackImport = [this](std::shared_ptr<CatalogService>) { return packImport(); };
        services.makePackExport = [this](ContentBundleService& bundles) {
            const AppScope& app = _app.context();
            return std::make_unique<ResourcePackExportService>(bundles, app.contentCacheService,
                                                               app.folders, app.clock);
        };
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
        _downloads = std::make_shared<ContentDownloads>(context);
        _audio = std::make_shared<AudioDownloads>(context, _downloads);
        _transfers = std::make_shared<ContentTransfers>(context, _audio);
        _removal = std::make_shared<ContentRemoval>(context, _audio);
        test::await(_provider.initialize());
    }

    ~ContentEngines() override { EXPECT_TRUE(_readers.walksEnded()); }

    std::unique_ptr<ResourcePackImportService> packImport() {
        const AppScope& app = _app.context();
        CatalogService& catalog = app.catalog;
        return std::make_unique<ResourcePackImportService>(ResourcePackImportDependencies{
            .preferences = app.preferences,
            .folders = app.folders,
            .storage = app.resourceStorage,
            .cache = app.contentCacheService,
            .ledger = {.ensureInitialized = [&catalog] { return catalog.initialize(); },
                       .markInstalled =
                           [&catalog](const QList<std::pair<QString, QString>>& bundles) {
                               catalog.markAllInstalled(bundles);
                           }}});
    }

    QCoro::Task<> listInstalled() { co_await _listing.list(); }

    /// Downloads `entry` with its audio and lists what is installed then; gives the addresses of
    /// that audio, and none where the download failed.
    [[nodiscard]] QStringList downloadWithAudio(const CatalogEntry& entry) {
        EXPECT_EQ(test::await(_audio->downloadBookAudio(entry)), DownloadResult::succeeded());
        test::await(listInstalled());
        const std::optional<QStringList> audio = _audio->knownAudioUrls(entry.id);
        EXPECT_TRUE(audio.has_value()) << entry.id.toStdString();
        return audio.value_or(QStringList());
    }

    /// The downloads of the next screen shown, `page`, on the same running work.
    std::shared_ptr<ContentDownloads> nextScreenDownloads(QWidget& page) {
        _app.show(&page);
        auto next = std::make_shared<ContentEngineContext>(*_context);
        next->page = &page;
        next->view = std::make_shared<GetContentDialogs>(_app.context().ui,
                                                         _app.context().contentTerms, &page);
        return std::make_shared<ContentDownloads>(next);
    }

    /// Puts `_orphan` in the cache; false where the cache refuses it.
    [[nodiscard]] bool cacheOrphan() {
        return test::await(_app.context().contentCacheService.importLocalFile(
            _orphan, test::makeFile(_app.profile.outsidePath(u"a.mp3"_s))));
    }

    /// Puts a memory card in, which storage offers from then on; false where its folder could not
    /// be made.
    [[nodiscard]] bool placeACard() {
        _card = _app.profile.outsidePath(u"card"_s);
        return QDir().mkpath(_card);
    }
    /// Puts a card in, beside an internal disk with too little room for any download.
    [[nodiscard]] bool leaveRoomOnlyOnACard() {
        const bool placed = placeACard();
        _internalFreeBytes = 1024;
        return placed;
    }

    [[nodiscard]] CatalogEntry entry(const QString& id) const { return _entries.value(id); }
    [[nodiscard]] QString root() const { return _app.profile.supportPath(); }
    [[nodiscard]] QStringList downloadsLeft() const {
        return QDir(root() + u"/catalog_downloads"_s).entryList(QDir::Files);
    }
    /// The name that the entry's download is kept under while it is on the disk.
    [[nodiscard]] QString downloadName(const QString& id) const {
        return catalogDownloadFileName(entry(id).url).value();
    }
    [[nodiscard]] BundleStatus status(const QString& id) const {
        return _app.context().catalog.statusOf(entry(id));
    }
    /// The snack bars shown since the last look, in order, each taken off the window.
    [[nodiscard]] QStringList snackBars() { return _shownBars.take(); }
    [[nodiscard]] int requestsFor(const QByteArray& prefix) const {
        return int(std::ranges::count_if(_server.requests(), [&prefix](const ReceivedRequest& r) {
            return r.path.startsWith(prefix);
        }));
    }

    /// Cached audio that no bundle refers to.
    const QString _orphan = u"https://media.orvel.test/orphan.mp3"_s;
    QString _card;
    std::optional<qint64> _internalFreeBytes;
    /// How many of the next looks at the internal root find plenty of room before
    /// `_internalFreeBytes` holds: a disk that fills while a download writes to it.
    int _roomyInternalAnswers = 0;
    QSet<QString> _corrupt;
    /// Half sent, then held until the server releases them.
    QSet<QString> _stalled;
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
            return ScriptedResponse{
                .body = *bytes, .cutAfter = bytes->size() / 2, .stallAtCut = true};
        }
        return ScriptedResponse{.body = _corrupt.contains(path) ? QByteArray(bytes->size(), 'x')
                                                                : *bytes};
    }};
    test::TestApp _app{
        {.catalogHost = u"127.0.0.1:%1"_s.arg(_server.port()), .trustsTestServers = true}};
    test::SnackBarLog _shownBars{_app.context().ui.snackBars};
    QHash<QString, CatalogEntry> _entries;
    QWidget* _view = nullptr;
    std::unique_ptr<ResourceStorageLocationService> _location;
    test::InstalledReaders _readers{_app.context().preferences, _app.context().folders,
                                    _app.context().resourceStorage,
                                    _app.context().contentTerms.endUserTerms};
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
    const QList<CatalogEntry>& _installed = _listing.installedEntries();
    std::shared_ptr<const ContentEngineContext> _context;
    std::shared_ptr<ContentDownloads> _downloads;
    std::shared_ptr<AudioDownloads> _audio;
    std::shared_ptr<ContentTransfers> _transfers;
    std::shared_ptr<ContentRemoval> _removal;
};

} // namespace orvel
