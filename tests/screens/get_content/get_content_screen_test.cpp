/*
 * Drives the whole page for getting content through a TestApp against a local catalogue server
 * that can withhold, silence, stall or cut its answers. Most tests set up the server first, then
 * the app and its passage, open the page from its button, and read results from the controller,
 * the rows, the disk or the keyboard focus. Because downloads, disk listings and refreshes end on
 * the event loop, expectations about them are polled. Tests that cut or release a connection first
 * wait until the server has recorded the request.
 */
#include "l10n/app_localizations.h"
#include "l10n/display_text.h"
#include "l10n/interface_language.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "screens/get_content/content_list.h"
#include "screens/get_content/content_scope_pickers.h"
#include "screens/get_content/get_content_screen.h"
#include "services/content/catalog/catalog_service.h"
#include "services/content/content_cache_service.h"
#include "services/get_content/get_content_controller.h"
#include "support/app/test_app.h"
#include "support/content/content_catalogue_server.h"
#include "support/content/fixture_content.h"
#include "support/get_content/get_content_rows.h"
#include "support/platform/temp_profile.h"
#include "support/records/builders.h"
#include "support/waiting.h"
#include "support/window_beat.h"
#include "utils/async.h"
#include "utils/json.h"
#include "views/kit/controls/label.h"
#include "views/kit/lists/list_view.h"

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QScrollBar>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::TestApp;

/// The rows of the page that is open, and its controls.
struct OpenPage {
    const TestApp& app;
    GetContentScreen& screen;

    [[nodiscard]] GetContentController& controller() const { return screen.controller(); }

    // Gives the row as it is at the time of the call, or nothing when the scope does not show it.
    // Tests that wait for a state therefore ask again on each poll.
    [[nodiscard]] std::optional<ContentRow> row(const QString& entryId) const {
        return test::bookRow(screen, entryId);
    }

    void tap(const QString& key, ContentRowZone zone) const {
        // A failed ASSERT returns from this method and not from the test that called it, so the
        // test runs on with the failure recorded.
        ASSERT_TRUE(test::tapRow(app.driver(), screen, key, zone))
            << "no such control: " << key.toStdString();
    }
};

// Returns once the first load and the refresh have both ended, so callers may read rows at once.
// Tests whose catalogue stays silent click the button themselves, since that refresh would not end
// and this wait would fail.
OpenPage openFromChoose(const TestApp& app) {
    app->click(app.l10n().getContent());
    auto& screen = app->find<GetContentScreen>();
    EXPECT_TRUE(test::waitUntil(
        [&] { return !screen.controller().isLoading() && !screen.controller().isRefreshing(); }));
    return {app, screen};
}

class GetContentScreenTest : public testing::Test {
protected:
    // The version belongs to the whole process, so the destructor clears it again for whichever
    // test runs next.
    GetContentScreenTest() { QCoreApplication::setApplicationVersion(u"1.0.0"_s); }
    ~GetContentScreenTest() override { QCoreApplication::setApplicationVersion({}); }

    // As a member of the fixture it is built before the test's body and destroyed after it, so the
    // server outlives the TestApp that talks to it.
    test::ContentCatalogueServer _catalogue;
};

TEST_F(GetContentScreenTest, OpensOnThePassagesBookAndDownloadsItsBible) {
    TestApp app({.catalogHost = _catalogue.host(), .trustsTestServers = true});
    app->settle();
    // Gives the badge a count to lose, since a count of 0 after opening would otherwise prove
    // nothing.
    app.state().settings().setCatalogUpdateCount(3);
    // The passage starts at 41001001 and opens the page on book 41, which keeps the bundle of book
    // 43 out of the rows.
    app.state().selection().selectPericope(test::makePericope(u"mark"_s, u"41001001-41001008"_s));

    const OpenPage page = openFromChoose(app);
    EXPECT_EQ(page.controller().selectedBook(), 41);
    EXPECT_EQ(app.state().settings().catalogUpdateCount(), 0) << "the badge is cleared";
    const auto bible = page.row(u"ofxbible-eng-41"_s);
    ASSERT_TRUE(bible);
    EXPECT_TRUE(bible->isHighlighted);
    ASSERT_TRUE(bible->text);
    EXPECT_EQ(bible->text->state, AffordanceState::available);
    EXPECT_FALSE(page.row(u"ofxlocked-eng-43"_s)) << "another book is out of scope";

    page.tap(bible->key, ContentRowZone::text);
    ASSERT_TRUE(test::waitUntil([&] {
        const auto row = page.row(u"ofxbible-eng-41"_s);
        return row && row->text && row->text->state == AffordanceState::done;
    }));
    // The row turns to done before the disk has been listed again, so the bytes it occupies need a
    // wait of their own.
    const auto listed = [&] {
        return page.controller().index().find(u"ofxbible-eng-41"_s)->occupiedBytes > 0;
    };
    EXPECT_TRUE(test::waitUntil(listed)) << "the listing of the disk is read again";
    // Looked up after the wait, so that it reads the entry as the new listing left it.
    const IndexedEntry* installed = page.controller().index().find(u"ofxbible-eng-41"_s);
    EXPECT_TRUE(installed->onDevice);
    EXPECT_EQ(page.controller().catalog()->statusOf(installed->entry), BundleStatus::installed);
}

TEST_F(GetContentScreenTest, ClearsTheDownloadsThatAnInstallCutShortLeftButResumesPartialOnes) {
    TestApp app({.catalogHost = _catalogue.host(), .trustsTestServers = true});
    // What the application's end in the middle of an install leaves: the finished download, which
    // would stay for good, and the partial one of a download that it cut.
    const QString folder = app.profile.supportPath(u"catalog_downloads"_s);
    const QString finished = test::makeFile(folder + u"/ofxguide-eng-41.zip"_s, "zip");
    const QString partial =
        test::makeFile(folder + u"/ofxbible-eng-41-0123456789abcdef.zip.part"_s, "part");
    for (const QString& path : {finished, partial}) {
        QFile file(path);
        // Qt sets a file's time only while the file is open, and ReadWrite opens it without
        // emptying it. A time one minute back makes both files look older than this run of the
        // application instead of like downloads it is writing now.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite) &&
                    file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-60),
                                     QFileDevice::FileModificationTime));
    }
    std::ignore = openFromChoose(app);
    // The wait for the finished file comes first because it shows that the clearing has run.
    // Checked before that, the partial file would exist in any case.
    EXPECT_TRUE(test::waitUntil([&] { return !QFile::exists(finished); }));
    EXPECT_TRUE(QFile::exists(partial));
}

TEST_F(GetContentScreenTest, ReclaimsTheCachedAudioThatNoInstalledBundleNamesOnceListed) {
    TestApp app({.catalogHost = _catalogue.host(), .trustsTestServers = true});
    app.state().selection().selectPericope(test::makePericope(u"mark"_s, u"41001001-41001008"_s));
    const OpenPage page = openFromChoose(app);
    // Polls until the given half of the bundle, its text or its audio, is done. A row that is
    // missing or has no such half counts as not yet.
    const auto shows = [&](ContentRowZone zone) {
        return test::waitUntil([&] {
            const auto row = page.row(u"ofxbible-eng-41"_s);
            if (!row) {
                return false;
            }
            const auto& part = zone == ContentRowZone::text ? row->text : row->audio;
            return part && part->state == AffordanceState::done;
        });
    };
    page.tap(page.row(u"ofxbible-eng-41"_s)->key, ContentRowZone::text);
    ASSERT_TRUE(shows(ContentRowZone::text));
    ContentCacheService& cache = app.context().contentCacheService;
    const QString orphan = u"https://media.orvel.test/orphan.mp3"_s;
    // The orphan is put into the cache under an address that the bundle does not name, after the
    // text is installed and before the audio is asked for. The audio's arrival then brings the
    // listing that has to reclaim it.
    ASSERT_TRUE(test::await(
        cache.importLocalFile(orphan, test::makeFile(app.profile.outsidePath(u"a.mp3"_s)))));

    page.tap(page.row(u"ofxbible-eng-41"_s)->key, ContentRowZone::audio);
    ASSERT_TRUE(shows(ContentRowZone::audio));
    EXPECT_TRUE(test::waitUntil([&] { return !cache.isCached(orphan); }))
        << "the listing after the audio came in reclaims what no bundle names";
    // Checked after the orphan is gone, because a reclaim that took too much would have taken the
    // bundle's audio in the same pass.
    EXPECT_TRUE(shows(ContentRowZone::audio)) << "and keeps what the bundle names";
}

TEST_F(GetContentScreenTest, RemembersTheLanguageAndOffersLanguagesThatHaveContent) {
    TestApp app({.catalogHost = _catalogue.host(), .trustsTestServers = true});
    {
        const OpenPage page = openFromChoose(app);
        GetContentController& controller = page.controller();
        EXPECT_EQ(controller.selectedBook(), std::nullopt) << "no passage opens on all books";
        EXPECT_EQ(controller.selectedLanguage(), u"eng"_s);

        controller.selectLanguage(u"spa"_s);
        // A chosen language moves to the front and is not listed twice: from eng, choosing spa
        // gives spa, eng, and going back to eng below gives eng, spa.
        EXPECT_EQ(controller.recentLanguages(), (QStringList{u"spa"_s, u"eng"_s}));
        EXPECT_EQ(controller.region(), ContentListRegion::scopeEmpty);
        app->click(u"content-language-recovery-eng"_s);
        EXPECT_EQ(controller.selectedLanguage(), u"eng"_s);
        // The empty scope is entered a second time to take the same way out by keyboard. That row
        // vanishes when it is used, so the focus has to land in the picker row.
        controller.selectLanguage(u"spa"_s);
        app->find(u"content-language-recovery-eng"_s).setFocus(Qt::TabFocusReason);
        app->press(Qt::Key_Space);
        EXPECT_EQ(controller.selectedLanguage(), u"eng"_s);
        EXPECT_TRUE(app->find<ContentScopePickerRow>().isAncestorOf(QApplication::focusWidget()))
            << "the keyboard is not lost with the row";
        EXPECT_EQ(controller.recentLanguages(), (QStringList{u"eng"_s, u"spa"_s}));

        // No language means all of them. It is a choice, but not a language, so the recent ones
        // keep their order.
        controller.selectLanguage(std::nullopt);
        EXPECT_EQ(controller.recentLanguages(), (QStringList{u"eng"_s, u"spa"_s}));
        EXPECT_EQ(controller.region(), ContentListRegion::list);

        app->fill(app->find(u"content-search"_s), u"zzz"_s);
        EXPECT_EQ(controller.region(), ContentListRegion::nothingFound);
        EXPECT_FALSE(app->shows(app.l10n().refreshCatalog())) << "a search offers no refresh";
        app->goBack();
    }
    // The outer optional says whether a preference was stored, and the language within it is empty
    // for all languages. Without the two levels, a stored choice of all languages would look like
    // no choice, and the page would open on a default again.
    const auto stored = app.state().settings().contentLanguagePreference();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->language, std::nullopt);
    EXPECT_EQ(stored->recent, (QStringList{u"eng"_s, u"spa"_s}));

    // The second page takes the language from the settings, while the search "zzz" ended with the
    // first page.
    const OpenPage again = openFromChoose(app);
    EXPECT_EQ(again.controller().selectedLanguage(), std::nullopt);
    EXPECT_TRUE(again.controller().searchQuery().isEmpty());
}

TEST_F(GetContentScreenTest, AListingAskedForWhileOneRunsSeesWhatChangedMeanwhile) {
    TestApp app({.catalogHost = _catalogue.host(), .trustsTestServers = true});
    const OpenPage page = openFromChoose(app);
    GetContentController& controller = page.controller();
    app->settle();
    // The listing under way reads the disk before the bundle comes in and ends after it came: the
    // folder scan is done on a worker, and its answer waits for the event loop.
    launch(controller.reloadInstalledNow());
    // Blocks this thread until the workers are idle without running the event loop, so the first
    // scan has finished without the bundle while its answer is still undelivered.
    QThreadPool::globalInstance()->waitForDone();
    test::makeFile(app.profile.supportPath(u"content_bundles/ofxbible/eng/41/manifest.json"_s),
                   R"({"publisher": "ofxbible", "languageCode": "eng", "bookNumber": 41})");

    bool listed = false;
    // The controller and the flag come in as parameters, which live in the coroutine's frame.
    // Captures would live in the lambda, a temporary that is gone by the time the coroutine
    // resumes.
    launch([](GetContentController& asked, bool& ended) -> QCoro::Task<> {
        co_await asked.reloadInstalledNow();
        ended = true;
    }(controller, listed));
    ASSERT_TRUE(test::waitUntil([&] { return listed; }));
    // The entry's id is put together from the manifest: publisher ofxbible, language eng and book
    // 41 give ofxbible-eng-41. Sharing the first listing's answer would miss it.
    EXPECT_TRUE(std::ranges::any_of(controller.installedEntries(), [](const CatalogEntry& entry) {
        return entry.id == u"ofxbible-eng-41"_s;
    })) << "removing everything would leave it";
}

TEST_F(GetContentScreenTest, ShowsBothPickersWholeInTheNarrowestWindowInEveryLanguage) {
    // Every language gets its own app, since both the texts and the direction of the layout depend
    // on it.
    for (const InterfaceLanguage& language : interfaceLanguages()) {
        const QString tag = language.tag.toString();
        TestApp app({.language = tag, .catalogHost = _catalogue.host(), .trustsTestServers = true});
        app->resize(360, 560);
        const OpenPage page = openFromChoose(app);
        // With no passage the book is already all books, so now both pickers show wording of the
        // interface, whose length changes with the language.
        page.controller().selectLanguage(std::nullopt);
        app->settle();
        for (const Label* label : app->find<ContentScopePickerRow>().findChildren<Label*>()) {
            EXPECT_FALSE(label->isElided())
                << tag.toStdString() << ": " << label->text().toStdString();
        }
    }
}

TEST_F(GetContentScreenTest, InAShortWindowThePickersScrollWithTheContentAndKeepTheKeyboard) {
    TestApp app({.catalogHost = _catalogue.host(), .trustsTestServers = true});
    app.state().selection().selectPericope(test::makePericope(u"mark"_s, u"41001001-41001008"_s));
    const OpenPage page = openFromChoose(app);
    auto& pickers = app->find<ContentScopePickerRow>();
    QWidget& search = app->find(u"content-search"_s);
    ListView& rows = page.screen.list().view();
    // The pickers change their parent between the page and the list, so ancestry tells which
    // layout is in use.
    const auto pickersInTheList = [&] { return rows.viewport()->isAncestorOf(&pickers); };
    EXPECT_FALSE(pickersInTheList());

    // The window keeps to the screen's room, which a very short screen makes this small.
    page.screen.window()->setMinimumSize(0, 0);
    app->resize(360, 220);
    ASSERT_TRUE(pickersInTheList()) << "above the rows they would leave the rows no room";
    // After the last row, so that the rows have what little room there is.
    const QModelIndex last = rows.model()->index(rows.model()->rowCount() - 1, 0);
    // An empty list would give row -1 and an invalid index, and the position below would be
    // compared with nothing.
    ASSERT_TRUE(last.isValid());
    EXPECT_GT(pickers.mapTo(rows.viewport(), QPoint()).y(), rows.rowRect(last).bottom());
    // The first row lies at the very start of the scrolled content: with the bar at 30, its top is
    // at -30. Anything placed above the rows would push it further down.
    EXPECT_EQ(rows.rowRect(rows.model()->index(0, 0)).top(), -rows.verticalScrollBar()->value());
    EXPECT_GE(search.height(), 48);
    EXPECT_LT(search.height(), 56);

    // The scope that holds nothing puts them after its explanation, with the keyboard kept.
    pickers.focusLanguage();
    // The catalogue has no Spanish content, so the list gives way to an explanation and the
    // pickers move out of it. Qt hides a widget that gets a new parent, which costs it the focus,
    // so the page has to give the focus back.
    page.controller().selectLanguage(u"spa"_s);
    app->settle();
    EXPECT_TRUE(page.screen.isAncestorOf(&pickers));
    EXPECT_FALSE(pickersInTheList());
    EXPECT_TRUE(pickers.isAncestorOf(QApplication::focusWidget()));

    // Back in a tall window, the pickers stand above the search, the search has its full height of
    // at least 56, and the focus has survived a second move.
    app->resize(360, 560);
    app->settle();
    EXPECT_LT(pickers.mapTo(&page.screen, QPoint()).y(), search.mapTo(&page.screen, QPoint()).y());
    EXPECT_GE(search.height(), 56);
    EXPECT_TRUE(pickers.isAncestorOf(QApplication::focusWidget()));
}

TEST_F(GetContentScreenTest, NamesABookThatItDoesNotKnowAsTheCatalogueDoesWithoutItsControls) {
    // The served catalogue is edited before the app exists, so that the first refresh already
    // reads the changed book.
    Json catalogue = parseJson(test::servedFixtureCatalogue(_catalogue.baseUrl()));
    Json& entry = catalogue["bundles"][0];
    entry["bookNumber"] = 67;
    // The name holds a right-to-left override, a line break and a space. The override has to
    // vanish and the break with its space to become one space, which leaves "Tobit tibot".
    entry["bookName"] = "Tobit\u202e\n tibot";
    _catalogue.setCatalogue(QByteArray::fromStdString(catalogue.dump()));
    TestApp app({.catalogHost = _catalogue.host(), .trustsTestServers = true});
    const OpenPage page = openFromChoose(app);
    // With all languages chosen, the book is in scope whatever language the first bundle has.
    page.controller().selectLanguage(std::nullopt);
    page.controller().selectBook(67);
    app->settle();

    const QString label = app->find(u"content-book-picker"_s).accessibleName();
    EXPECT_EQ(label, u"Tobit tibot"_s);
}

TEST_F(GetContentScreenTest, TheEmptyScopeKeepsTheKeyboardWhileTheConnectionComesAndGoes) {
    TestApp app({.catalogHost = _catalogue.host(), .trustsTestServers = true});
    app.state().selection().selectPericope(test::makePericope(u"mark"_s, u"41001001-41001008"_s));
    const OpenPage page = openFromChoose(app);
    page.controller().selectLanguage(u"spa"_s);
    // Taken as a QPointer, so that a row which was deleted and built anew shows as null instead of
    // as a dangling pointer when the connection changes.
    const QPointer<QWidget> english = &app->find(u"content-language-recovery-eng"_s);
    english->setFocus(Qt::TabFocusReason);

    app.network.setKinds({ConnectionKind::none});
    app->settle();
    EXPECT_TRUE(english && english->hasFocus()) << "the row is made again";
}

TEST_F(GetContentScreenTest, WithoutACatalogueSaysHowToGetContentAndRefreshesOnceOnline) {
    _catalogue.withholdCatalogue(true);
    TestApp app({.catalogHost = _catalogue.host(), .trustsTestServers = true});
    // The connection is taken away before the page opens, so the page starts with neither a cached
    // catalogue nor a way to fetch one.
    app.network.setKinds({ConnectionKind::none});
    const OpenPage page = openFromChoose(app);
    EXPECT_EQ(page.controller().region(), ContentListRegion::nothingAvailable);
    EXPECT_FALSE(page.controller().error()) << "no connection is no failure";
    EXPECT_TRUE(app->shows(app.l10n().importFromFileTitle()));
    EXPECT_TRUE(app->shows(app.l10n().refreshCatalog()));

    _catalogue.withholdCatalogue(false);
    // Nobody presses refresh here; the return of the connection alone has to fetch the catalogue.
    app.network.setKinds({ConnectionKind::wifi});
    ASSERT_TRUE(
        test::waitUntil([&] { return page.controller().region() == ContentListRegion::list; }));
    app->settle();
    // Counted after things have settled, so that requests which belong to the first refresh are
    // not taken for a second one.
    const auto requests = _catalogue.server().requests().size();
    app.network.setKinds({ConnectionKind::none});
    app.network.setKinds({ConnectionKind::wifi});
    app->settle();
    EXPECT_EQ(_catalogue.server().requests().size(), requests) << "no refresh after a success";
}

TEST_F(GetContentScreenTest, WithNoCatalogueToFetchOffersTheImportAndNoConnection) {
    // No catalogue host is given, which differs from being offline: there is nothing to refresh,
    // so neither the hint about the connection nor the refresh action may appear.
    TestApp app;
    const OpenPage page = openFromChoose(app);
    EXPECT_EQ(page.controller().region(), ContentListRegion::nothingAvailable);
    EXPECT_FALSE(page.controller().error()) << "nothing was asked, so nothing failed";
    EXPECT_TRUE(app->shows(app.l10n().catalogEmpty()));
    EXPECT_TRUE(app->shows(app.l10n().importFromFileTitle()));
    EXPECT_FALSE(app->shows(app.l10n().catalogEmptyHint()));
    EXPECT_FALSE(app->shows(app.l10n().refreshCatalog()));
    app->click(app.l10n().moreActions());
    // Waits for an action that the menu does have, because a check that refresh is missing would
    // also pass before the menu had opened.
    EXPECT_TRUE(app->waitFor(app.l10n().generateDownloadLinks()));
    EXPECT_FALSE(app->shows(app.l10n().refreshCatalog())) << "the actions offer no refresh";
}

TEST_F(GetContentScreenTest, ShowsTheCatalogueLoadingUntilItsFirstAnswerWithNothingCached) {
    // The server takes the request and gives no answer, which holds the page in its first refresh
    // for as long as the test needs.
    _catalogue.catalogueSilent = true;
    TestApp app({.catalogHost = _catalogue.host(), .trustsTestServers = true});
    app->click(app.l10n().getContent());
    const GetContentController& controller = app->find<GetContentScreen>().controller();
    ASSERT_TRUE(test::waitUntil([&] { return controller.isRefreshing(); }));
    app->settle();
    EXPECT_EQ(controller.region(), ContentListRegion::loading);
    EXPECT_FALSE(app->shows(app.l10n().catalogEmptyHint())) << "it is online";

    // Only a request that has reached the server has a connection to cut, and one that is asked
    // again finds no catalogue.
    ASSERT_TRUE(test::waitUntil([&] {
        return std::ranges::any_of(_catalogue.server().requests(), [](const auto& request) {
            return request.path == "/catalog.json";
        });
    }));
    // Both switches are set before the cut, as the app may ask again as soon as its connection
    // drops. A server still silent would keep that second request, and with it the refresh, from
    // ending.
    _catalogue.catalogueSilent = false;
    _catalogue.withholdCatalogue(true);
    _catalogue.server().dropConnections();
    ASSERT_TRUE(test::waitUntil([&] { return !controller.isRefreshing(); }));
    EXPECT_EQ(controller.region(), ContentListRegion::nothingAvailable);
    EXPECT_TRUE(app->shows(app.l10n().catalogEmptyHint()));
}

TEST_F(GetContentScreenTest, TheRefreshButtonHasTheKeyboardBackWhenItsRefreshEnds) {
    _catalogue.withholdCatalogue(true);
    TestApp app({.catalogHost = _catalogue.host(), .trustsTestServers = true});
    const OpenPage page = openFromChoose(app);
    QWidget& refresh = app->find(app.l10n().refreshCatalog());
    refresh.setFocus(Qt::TabFocusReason);
    // Opening the page has already made requests, so the refresh is recognised by a count above
    // this one.
    const auto asked = _catalogue.server().requests().size();

    app->press(Qt::Key_Space);
    // Both conditions are needed: right after the key press the refresh may not have begun, and
    // then "not refreshing" is true at once.
    ASSERT_TRUE(test::waitUntil([&] {
        return _catalogue.server().requests().size() > asked && !page.controller().isRefreshing();
    }));
    app->settle();
    // The reference was taken before the refresh, so the same button has to be there and visible
    // again, and not a new one in its place.
    EXPECT_TRUE(refresh.isVisible());
    EXPECT_TRUE(refresh.hasFocus()) << QApplication::focusWidget()->metaObject()->className();
}

TEST_F(GetContentScreenTest, ABadAnswerWithNothingCachedIsAFailure) {
    _catalogue.withholdCatalogue(true);
    TestApp app({.catalogHost = _catalogue.host(), .trustsTestServers = true});
    const OpenPage page = openFromChoose(app);
    // The app is online here, so a missing catalogue is reported as an error, unlike the same
    // answerless start without a connection.
    EXPECT_EQ(page.controller().error(), app.l10n().catalogRefreshFailed());
    EXPECT_TRUE(app->shows(app.l10n().catalogRefreshFailed()));
    // The failure is told in the language chosen since.
    app.state().settings().setUiLanguage(u"fr"_s);
    // The text is asked for again after the change, so it is the French one that has to appear.
    // The English text is checked afterwards, once the page has had time to replace it.
    EXPECT_TRUE(app->waitFor(app.l10n().catalogRefreshFailed()));
    EXPECT_FALSE(app->shows(l10nForUiLanguage(u"en"_s).catalogRefreshFailed()));
}

TEST_F(GetContentScreenTest, TheImportButtonHasTheKeyboardBackWhenItsImportEnds) {
    _catalogue.withholdCatalogue(true);
    TestApp app({.catalogHost = _catalogue.host(), .trustsTestServers = true});
    openFromChoose(app);
    const QString text =
        QDir(app.profile.folders().systemTemporaryDirectory()).filePath(u"a.txt"_s);
    // A text file is picked, so the import ends with a message that names the .orvel ending and
    // leaves the page as empty as it was, with the button still there.
    test::makeFile(text, "no bundle");
    app.fileDialogs.filesToPick = {{text}};
    QWidget& import = app->find(app.l10n().importFromFileTitle());
    import.setFocus(Qt::TabFocusReason);

    app->press(Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return app.snackBarText().contains(u".orvel"_s); }));
    // Enabled and focused are asked together, because Qt takes the focus from a widget that is
    // disabled and does not return it by itself when the widget is enabled.
    EXPECT_TRUE(test::waitUntil([&] { return import.isEnabled() && import.hasFocus(); }));
}

TEST_F(GetContentScreenTest, TheFirstImportHandsTheKeyboardToTheListThatItFills) {
    _catalogue.withholdCatalogue(true);
    TestApp app({.catalogHost = _catalogue.host(), .trustsTestServers = true});
    // Content that no catalogue describes serves only this type of project.
    Project active = *app.state().projects().activeProject();
    active.projectType = ProjectType::ancient;
    app.state().projects().updateProject(active);
    const OpenPage page = openFromChoose(app);
    const QString bundle =
        QDir(app.profile.folders().systemTemporaryDirectory()).filePath(u"bible.orvel"_s);
    // The fixture is copied under a name with the .orvel ending, the one that the message for a
    // refused file asks for.
    ASSERT_TRUE(QFile::copy(test::fixtureBundle(u"ofxbible-eng-41"_s), bundle));
    app.fileDialogs.filesToPick = {{bundle}};
    app->find(app.l10n().importFromFileTitle()).setFocus(Qt::TabFocusReason);

    // The button belongs to the empty page and goes away once there are rows, so the focus cannot
    // return to it and has to go to the list.
    app->press(Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] {
        return page.controller().region() == ContentListRegion::list;
    })) << app.snackBarText().toStdString();
    app->settle();
    ListView& list = page.screen.list().view();
    EXPECT_TRUE(list.hasFocus()) << QApplication::focusWidget()->metaObject()->className();
}

TEST_F(GetContentScreenTest, SaysSoWhenTheDownloadLinksCannotBeWritten) {
    TestApp app({.catalogHost = _catalogue.host(), .trustsTestServers = true});
    openFromChoose(app);
    // A file where the application's temporary folder belongs: the page has nowhere to go.
    const QString folder =
        QDir(app.profile.folders().systemTemporaryDirectory()).filePath(u"orvel_studio"_s);
    // The folder has to go first, since a file cannot be written under the name of an existing
    // folder.
    QDir(folder).removeRecursively();
    test::makeFile(folder, "in the way");
    app->click(app.l10n().moreActions());
    app->click(app.l10n().generateDownloadLinks());
    EXPECT_TRUE(test::waitUntil([&] { return app.snackBarText() == app.l10n().exportFailed(); }))
        << app.snackBarText().toStdString();
}

TEST_F(GetContentScreenTest, MakesTheDownloadLinksOfAWholeCatalogueWithoutHoldingTheWindow) {
    _catalogue.setCatalogue(test::madeUpCatalogue({}, _catalogue.baseUrl()));
    TestApp app({.catalogHost = _catalogue.host(), .trustsTestServers = true});
    openFromChoose(app);
    const QString target = app.profile.outsidePath(u"links.html"_s);
    // The target's folder is made beforehand, so a failure to save cannot come from a missing
    // folder.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(target).path()));
    app.fileDialogs.saveTargets = {target};
    app->click(app.l10n().moreActions());

    test::WindowBeat beat;
    app->click(app.l10n().generateDownloadLinks());
    app->clickWhenReady(app.l10n().exportDestinationSaveButton());
    // The size shows that the page was written and also that it was large, without which a short
    // pause would say little.
    ASSERT_TRUE(test::waitUntil([&] { return QFileInfo(target).size() > 1'000'000; }));
    beat.stop();
    // Work done in one piece on the window's thread would show as one pause nearly as long as the
    // whole. Over 800 ms, for instance, the longest pause has to stay below 400.
    EXPECT_LT(beat.longestPause(), beat.elapsed() / 2) << "of " << beat.elapsed() << " ms";
}

TEST_F(GetContentScreenTest, ARunningDownloadShowsItsRingOnlyInItsRow) {
    // The server holds back this one archive, so its download stays under way while the rows are
    // compared.
    _catalogue.stalled = {u"ofxguide-eng-41.zip"_s};
    TestApp app({.catalogHost = _catalogue.host(), .trustsTestServers = true});
    app.state().selection().selectPericope(test::makePericope(u"mark"_s, u"41001001-41001008"_s));
    const OpenPage page = openFromChoose(app);
    const auto guide = page.row(u"ofxguide-eng-41"_s);
    ASSERT_TRUE(guide);
    page.tap(guide->key, ContentRowZone::text);
    ASSERT_TRUE(test::waitUntil([&] {
        const auto row = page.row(u"ofxguide-eng-41"_s);
        return row && row->text && row->text->state == AffordanceState::downloading;
    }));
    // The other bundle of the same book shares the scope and the list, but not the state of the
    // download.
    EXPECT_EQ(page.row(u"ofxbible-eng-41"_s)->text->state, AffordanceState::available);

    // A cut connection ends the download, which then offers itself again. The row shows the
    // download before its request reaches the server, which only then has a connection to cut.
    ASSERT_TRUE(test::waitUntil([&] {
        return std::ranges::any_of(_catalogue.server().requests(), [](const auto& request) {
            return request.path.endsWith("/ofxguide-eng-41.zip");
        });
    }));
    _catalogue.server().dropConnections();
    EXPECT_TRUE(test::waitUntil(
        [&] { return page.row(u"ofxguide-eng-41"_s)->text->state == AffordanceState::available; }));
}

TEST_F(GetContentScreenTest, ADownloadFinishesAfterThePageHasClosed) {
    TestApp app({.catalogHost = _catalogue.host(), .trustsTestServers = true});
    app.state().selection().selectPericope(test::makePericope(u"mark"_s, u"41001001-41001008"_s));
    {
        const OpenPage page = openFromChoose(app);
        // The tap starts the request, and the page closes before any answer can arrive.
        page.tap(page.row(u"ofxbible-eng-41"_s)->key, ContentRowZone::text);
        app->goBack();
        ASSERT_TRUE(app->waitForGone(u"content-search"_s));
    }
    const QString folder = app.profile.supportPath(u"content_bundles/ofxbible/eng/41"_s);
    // No page is open to ask, so the disk is watched. The manifest in the bundle's folder shows
    // that the installation went on without the page.
    ASSERT_TRUE(test::waitUntil([&] { return QFileInfo::exists(folder + u"/manifest.json"_s); }));

    const OpenPage again = openFromChoose(app);
    ASSERT_TRUE(test::waitUntil([&] {
        const auto row = again.row(u"ofxbible-eng-41"_s);
        return row && row->text->state == AffordanceState::done;
    })) << "the page's own catalogue recorded it as installed";
}

TEST_F(GetContentScreenTest, APageOpenedAgainShowsTheEarlierPagesDownloadUntilItEnds) {
    _catalogue.stalled = {u"ofxguide-eng-41.zip"_s};
    TestApp app({.catalogHost = _catalogue.host(), .trustsTestServers = true});
    app.state().selection().selectPericope(test::makePericope(u"mark"_s, u"41001001-41001008"_s));
    {
        const OpenPage page = openFromChoose(app);
        // The download starts on a page that closes next, and the stalled archive keeps it
        // unfinished until the second page is open.
        page.tap(page.row(u"ofxguide-eng-41"_s)->key, ContentRowZone::text);
        app->goBack();
        ASSERT_TRUE(app->waitForGone(u"content-search"_s));
    }

    const OpenPage again = openFromChoose(app);
    ASSERT_TRUE(test::waitUntil([&] {
        const auto row = again.row(u"ofxguide-eng-41"_s);
        return row && row->text->state == AffordanceState::downloading;
    })) << "the earlier page's download is still running";
    // The header of the section is found by its kind and by the start of its id, as its full id
    // does not matter here.
    const auto header = std::ranges::find_if(again.screen.list().rows(), [](const auto& row) {
        return row.kind == ContentRowKind::header && row.sectionId.startsWith(u"fia_"_s);
    });
    ASSERT_NE(header, again.screen.list().rows().end());
    EXPECT_FALSE(header->hasMore) << "nothing of a section can be removed while it downloads";

    // The row can show the download before the request arrives, so the release waits until the
    // server really has a request to answer.
    ASSERT_TRUE(test::waitUntil([&] {
        return std::ranges::any_of(_catalogue.server().requests(), [](const auto& request) {
            return request.path.endsWith("/ofxguide-eng-41.zip");
        });
    }));
    _catalogue.server().releaseStalled();
    ASSERT_TRUE(test::waitUntil(
        [&] { return again.row(u"ofxguide-eng-41"_s)->text->state == AffordanceState::done; }));
    // The row could be done on the earlier page's word alone. The status in this page's own
    // catalogue and the bytes on the disk are checked separately.
    EXPECT_EQ(again.controller().catalog()->statusOf(
                  again.controller().index().find(u"ofxguide-eng-41"_s)->entry),
              BundleStatus::installed)
        << "this page's catalogue records what the earlier page installed";
    EXPECT_TRUE(test::waitUntil([&] {
        return again.controller().index().find(u"ofxguide-eng-41"_s)->occupiedBytes > 0;
    })) << "and lists the disk again";
}

TEST_F(GetContentScreenTest, TellsAReaderWhatEachRowOffersAndWhetherItsSectionIsOpen) {
    for (const QString& language : {u"en"_s, u"ar"_s}) {
        SCOPED_TRACE(language.toStdString());
        TestApp app(
            {.language = language, .catalogHost = _catalogue.host(), .trustsTestServers = true});
        const OpenPage page = openFromChoose(app);
        // The parts of a description are joined by the comma of the interface language, which in
        // Arabic is a different character.
        const QString comma = language == u"ar" ? u"، "_s : u", "_s;
        // Arabic opens on content in Arabic, which the catalogue has none of.
        page.controller().selectLanguage(u"eng"_s);
        ListView& view = page.screen.list().view();
        // Scrolls to the first row that matches and returns a copy of it with its accessible node.
        // The node's child number is the row's index, so it has to be looked up again after rows
        // are added or the section opens.
        const auto rowAt = [&](const auto& matches) {
            const QList<ContentRow>& rows = page.screen.list().rows();
            const auto found = std::ranges::find_if(rows, matches);
            EXPECT_NE(found, rows.end());
            const auto at = static_cast<int>(found - rows.begin());
            view.scrollTo(view.model()->index(at, 0));
            app->settle();
            return std::pair(*found, QAccessible::queryAccessibleInterface(&view)->child(at));
        };
        EXPECT_EQ(QAccessible::queryAccessibleInterface(&view)->text(QAccessible::Name),
                  app.l10n().getContent());
        const auto isBibleHeader = [](const ContentRow& row) {
            return row.kind == ContentRowKind::header && row.sectionId.startsWith(u"bibles_eng"_s);
        };

        const auto [header, closed] = rowAt(isBibleHeader);
        ASSERT_TRUE(closed && header.text && header.audio);
        EXPECT_TRUE(closed->state().expandable);
        EXPECT_TRUE(closed->state().collapsed);
        // The expected text is action, size, action, size, first for the text and then for the
        // audio. The sizes pass through isolated() here because the description holds them in that
        // form.
        EXPECT_EQ(closed->text(QAccessible::Description),
                  app.l10n().downloadAllText() + comma + isolated(header.text->sizeText) + comma +
                      app.l10n().downloadAllAudio() + comma + isolated(header.audio->sizeText));

        // The press has to open the section, and the header is found again to read its new state.
        // The row of the book is looked up after this, when its section is open.
        closed->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_TRUE(rowAt(isBibleHeader).second->state().expanded);
        const auto [book, bookNode] =
            rowAt([](const ContentRow& row) { return row.entryId == u"ofxbible-eng-41"_s; });
        ASSERT_TRUE(bookNode && book.audio);
        // A book has nothing beneath it to open, so it must not be announced as expandable, and
        // its actions are worded for one download instead of for all.
        EXPECT_FALSE(bookNode->state().expandable);
        EXPECT_EQ(bookNode->text(QAccessible::Description),
                  app.l10n().downloadText() + comma + isolated(book.text->sizeText) + comma +
                      app.l10n().downloadAudio() + comma + isolated(book.audio->sizeText));
    }
}

// While the catalogue loads, a very short window takes the short layout too: the search first, and
// the pickers after it, where the keyboard meets them in the same order.
TEST_F(GetContentScreenTest, AVeryShortWindowPutsTheSearchFirstWhileTheCatalogueLoads) {
    _catalogue.catalogueSilent = true;
    TestApp app({.catalogHost = _catalogue.host(), .trustsTestServers = true});
    app.state().selection().selectPericope(test::makePericope(u"mark"_s, u"41001001-41001008"_s));
    // The page is opened by its button directly, because the silent catalogue keeps the refresh
    // from ending.
    app->click(app.l10n().getContent());
    auto& screen = app->find<GetContentScreen>();
    ASSERT_EQ(screen.controller().region(), ContentListRegion::loading);
    // The window's minimum size is lifted first, or it could stop the window from becoming 200
    // high.
    screen.window()->setMinimumSize(0, 0);
    app->resize(360, 200);
    app->settle();
    QWidget& search = app->find(u"content-search"_s);
    QWidget& language = app->find(u"content-language-picker"_s);
    // Both positions are measured against the page, since the two controls may have different
    // parents.
    EXPECT_LT(search.mapTo(&screen, QPoint()).y(), language.mapTo(&screen, QPoint()).y());
    EXPECT_LE(screen.height(), screen.window()->height()) << "the page does not scroll";
    search.setFocus(Qt::TabFocusReason);
    // The order on the screen does not settle the order of the Tab key, so the step from the
    // search to the language picker is checked by itself.
    app->press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &language);
}

} // namespace
} // namespace orvel
