#include "providers/selection/selection_store.h"
#include "screens/get_content/content_list.h"
#include "screens/get_content/get_content_screen.h"
#include "screenshots/scene.h"
#include "screenshots/team_work.h"
#include "services/get_content/get_content_controller.h"
#include "support/content/content_catalogue_server.h"
#include "support/records/builders.h"
#include "support/waiting.h"
#include "views/kit/lists/list_view.h"
#include "views/kit/overlays/snack_bar.h"

#include <QCoreApplication>

#include <algorithm>
#include <functional>

namespace orvel::test {
namespace {

/// The catalogue that the scenes' applications fetch, from the first scene that asks for it on. It
/// listens on a free port, so that two programs taking pictures at once do not meet.
ContentCatalogueServer& catalogue() {
    static ContentCatalogueServer server;
    return server;
}

TestAppOptions online() {
    return {.catalogHost = catalogue().host(), .trustsTestServers = true};
}

GetContentScreen& open(TestApp& app) {
    QCoreApplication::setApplicationVersion(u"1.0.0"_s);
    app->click(app.l10n().getContent());
    auto& screen = app->find<GetContentScreen>();
    std::ignore = waitUntil(
        [&] { return !screen.controller().isLoading() && !screen.controller().isRefreshing(); });
    app->settle();
    return screen;
}

void tap(TestApp& app, GetContentScreen& screen, const QString& entryId, ContentRowZone zone) {
    ListView& view = screen.list().view();
    const QList<ContentRow>& rows = screen.list().rows();
    for (int at = 0; at < rows.size(); ++at) {
        if (rows.at(at).entryId == entryId) {
            for (const RowZone& found : view.zonesOf(view.model()->index(at, 0))) {
                if (found.id == static_cast<int>(zone)) {
                    app->click(*view.viewport(), found.rect.center());
                }
            }
        }
    }
}

/// Whether a row of the entry shows its audio as on the device, which the media cache tells a
/// moment after the install that brought it.
bool showsAudioKept(GetContentScreen& screen, const QString& entryId) {
    return std::ranges::any_of(screen.list().rows(), [&](const ContentRow& row) {
        return row.entryId == entryId && row.audio && row.audio->state == AffordanceState::done;
    });
}

/// Opens the page on Mark's opening in English, the one language of the fixture content, which a
/// page in another language offers first: `offered`, when given, pictures that offer.
GetContentScreen& openOnMark(TestApp& app, const std::function<void()>& offered = {}) {
    catalogue().reset();
    app.state().selection().selectPericope(markOpening());
    GetContentScreen& screen = open(app);
    if (screen.controller().region() == ContentListRegion::scopeEmpty) {
        if (offered) {
            offered();
        }
        screen.controller().selectLanguage(u"eng"_s);
        app->settle();
    }
    return screen;
}

void closePage(TestApp& app) {
    app->goBack();
    std::ignore = app->waitForGone(u"content-search"_s);
}

const Scene book(
    "get-content-book",
    [](TestApp& app, const Shoot& shoot) {
        GetContentScreen& screen =
            openOnMark(app, [&shoot] { shoot(u"get-content-scope-empty"_s); });
        shoot(u"get-content-book"_s);

        catalogue().stalled = {u"ofxguide-eng-41.zip"_s};
        tap(app, screen, u"ofxbible-eng-41"_s, ContentRowZone::text);
        std::ignore = waitUntil([&] {
            const IndexedEntry* bible = screen.controller().index().find(u"ofxbible-eng-41"_s);
            return bible && bible->onDevice && bible->occupiedBytes > 0 &&
                   showsAudioKept(screen, u"ofxbible-eng-41"_s);
        });
        tap(app, screen, u"ofxguide-eng-41"_s, ContentRowZone::text);
        std::ignore = waitUntil([&] {
            for (const ContentRow& row : screen.list().rows()) {
                if (row.entryId == u"ofxguide-eng-41"_s && row.text &&
                    row.text->state == AffordanceState::downloading) {
                    return true;
                }
            }
            return false;
        });
        shoot(u"get-content-downloading"_s);
        app->click(u"content-language-picker"_s);
        std::ignore = app->find(app.l10n().searchLanguages());
        shoot(u"get-content-languages"_s);
        app->goBack();
        app->click(u"content-book-picker"_s);
        std::ignore = app->find(u"all-books"_s);
        shoot(u"get-content-books"_s);
        app->goBack();
        // No transfer may outlive the scene's application.
        catalogue().server().dropConnections();
        std::ignore = waitUntil([&] {
            return !screen.controller().index().find(u"ofxguide-eng-41"_s) ||
                   screen.list().rows().isEmpty() ||
                   std::none_of(screen.list().rows().begin(), screen.list().rows().end(),
                                [](const ContentRow& row) {
                                    return row.text &&
                                           row.text->state == AffordanceState::downloading;
                                });
        });
        closePage(app);
        catalogue().reset();
    },
    online);

/// Waits for the message that a tapped row's download ended with, and pictures it. The rows follow
/// the download's progress at a pace of their own, so they may tell of its end a moment later.
void shootDownloadMessage(TestApp& app, GetContentScreen& screen, const Shoot& shoot,
                          const QString& name) {
    std::ignore = waitUntil([&app] { return !app.snackBarText().isEmpty(); });
    std::ignore = waitUntil([&screen] {
        return std::ranges::none_of(screen.list().rows(), [](const ContentRow& row) {
            return row.text && row.text->state == AffordanceState::downloading;
        });
    });
    app->settle();
    shoot(name);
    app.context().ui.snackBars.clear();
}

// A download whose bytes fail their checksum, and one whose connection is cut half way.
const Scene failedDownloads(
    "get-content-failed",
    [](TestApp& app, const Shoot& shoot) {
        GetContentScreen& screen = openOnMark(app);
        catalogue().spoiled = {u"ofxguide-eng-41.zip"_s};
        tap(app, screen, u"ofxguide-eng-41"_s, ContentRowZone::text);
        shootDownloadMessage(app, screen, shoot, u"get-content-corrupt"_s);

        // The server is shared by every language's run: only a request of this run may be cut.
        const auto bibleRequests = [] {
            return std::ranges::count_if(catalogue().server().requests(), [](const auto& request) {
                return request.path.endsWith("/ofxbible-eng-41.zip");
            });
        };
        const auto before = bibleRequests();
        catalogue().stalled = {u"ofxbible-eng-41.zip"_s};
        tap(app, screen, u"ofxbible-eng-41"_s, ContentRowZone::text);
        std::ignore = waitUntil([&] { return bibleRequests() > before; });
        catalogue().server().dropConnections();
        shootDownloadMessage(app, screen, shoot, u"get-content-cut"_s);
        closePage(app);
        catalogue().reset();
    },
    online);

const Scene manyLanguages(
    "get-content-catalogue",
    [](TestApp& app, const Shoot& shoot) {
        catalogue().setCatalogue(madeUpCatalogue({}, catalogue().baseUrl()));
        GetContentScreen& screen = open(app);
        screen.controller().selectLanguage(std::nullopt);
        app->settle();
        shoot(u"get-content-all-languages"_s);
        app->fill(app->find(u"content-search"_s), u"zzzz"_s);
        shoot(u"get-content-nothing-found"_s);
        app->fill(app->find(u"content-search"_s), {});
        screen.controller().selectLanguage(u"fra"_s);
        screen.controller().selectBook(1);
        app->settle();
        shoot(u"get-content-scope"_s);
        closePage(app);
        catalogue().reset();
    },
    online);

const Scene offline(
    "get-content-offline",
    [](TestApp& app, const Shoot& shoot) {
        catalogue().withholdCatalogue(true);
        app.network.setKinds({ConnectionKind::none});
        open(app);
        shoot(u"get-content-offline"_s);
        closePage(app);
        app.network.setKinds({ConnectionKind::wifi});
        open(app);
        shoot(u"get-content-error"_s);
        closePage(app);
        catalogue().reset();
    },
    online);

// A build that fetches no catalogue offers what can be done without one.
const Scene unfetched("get-content-unfetched", [](TestApp& app, const Shoot& shoot) {
    open(app);
    shoot(u"get-content-unfetched"_s);
    closePage(app);
});

const Scene refreshing(
    "get-content-refreshing",
    [](TestApp& app, const Shoot& shoot) {
        catalogue().catalogueSilent = true;
        app->click(app.l10n().getContent());
        auto& screen = app->find<GetContentScreen>();
        std::ignore = waitUntil([&] { return screen.controller().isRefreshing(); });
        shoot(u"get-content-refreshing"_s);
        catalogue().server().dropConnections();
        std::ignore = waitUntil([&] { return !screen.controller().isRefreshing(); });
        closePage(app);
        catalogue().reset();
    },
    online);

} // namespace
} // namespace orvel::test
