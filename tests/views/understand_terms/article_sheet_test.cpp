/*
 * Checks how a sheet of dictionary articles follows links, goes back, changes pages, reads aloud
 * and presents itself to accessibility tools. The first two tests use ArticleFollowHistory alone;
 * the others show a DictionaryEntrySheet in the app held by ArticleSheetTest. follow(), goBack()
 * and goToPage() are coroutines, which the tests await, and they wait separately for scroll places
 * and dialogs that may come later. Tests that read aloud initialise the speech service first, and
 * those that need a host of their own put it in context.reading before the sheet is opened.
 */
#include "app/app_scope.h"
#include "services/playback/playback_coordinator.h"
#include "services/readers/bible/bible_service.h"
#include "services/speech/speech_services.h"
#include "support/app/test_app.h"
#include "support/content/fixture_content.h"
#include "support/platform/temp_profile.h"
#include "support/ui/accessible_controls.h"
#include "support/waiting.h"
#include "utils/literals.h"
#include "utils/promise.h"
#include "utils/zip/zip_reader.h"
#include "views/end_user_terms/end_user_terms_dialog.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/lists/list_view.h"
#include "views/kit/overlays/paged_sheet.h"
#include "views/speech/tts_controls.h"
#include "views/understand_terms/article_follow_history.h"
#include "views/understand_terms/article_sheet.h"
#include "views/understand_terms/term_sheets.h"

#include <QAccessible>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace orvel {
namespace {

// Generates the body only while content is null; any other content is used as it stands and the
// paragraph count then has no effect. The id also serves as the reference id and appears in the
// title and text, so articles can be told apart by it.
DictionaryEntry article(qint64 id, int paragraphs = 1, const QString& content = {}) {
    QString html = content;
    for (int paragraph = 0; content.isNull() && paragraph < paragraphs; ++paragraph) {
        html += u"<p>Paragraph %1 of article %2, long enough to take a line or two.</p>"_s
                    .arg(paragraph)
                    .arg(id);
    }
    return {.contentId = id,
            .referenceId = id,
            .title = u"Article %1"_s.arg(id),
            .language = u"eng"_s,
            .content = html};
}

TEST(ArticleFollowHistory, KeepsEachArticlesPlaceAndReturnsToThePage) {
    const DictionaryEntry page = article(1);
    ArticleFollowHistory history;
    EXPECT_FALSE(history.mayFollow(page, page));
    EXPECT_FALSE(history.mayFollow(page, article(2, 0, u""_s)));
    // The number is the scroll place of the article being left: 120 belongs to article 1 and 40 to
    // article 2. goBack() returns the place of the article it goes back to, so they come out in
    // reverse, 40 and then 120.
    history.follow(page, 120, article(2));
    history.follow(page, 40, article(3));
    EXPECT_EQ(history.current(page).contentId, 3);
    EXPECT_TRUE(history.canGoBack());
    EXPECT_EQ(history.goBack(page), 40);
    EXPECT_EQ(history.current(page).contentId, 2);
    EXPECT_EQ(history.goBack(page), 120);
    // Back on the page's own article: the history is gone, and the page buttons return.
    EXPECT_TRUE(history.isEmpty());
    // With no step left the answer is nullopt rather than 0, since 0 is a real place, the top of
    // an article.
    EXPECT_EQ(history.goBack(page), std::nullopt);
}

TEST(ArticleFollowHistory, DropsTheOldestStepsBeyondItsLimit) {
    const DictionaryEntry page = article(1);
    ArticleFollowHistory history;
    for (int step = 0; step < 30; ++step) {
        history.follow(page, step, article(100 + step));
    }
    EXPECT_EQ(history.frames().size(), ArticleFollowHistory::limit);
    while (history.canGoBack()) {
        // This tests whether a place was returned, not its value, so a place of 0 would pass too.
        ASSERT_TRUE(history.goBack(page));
    }
    // The oldest kept article is not the page's, so it stays shown alone.
    ASSERT_EQ(history.frames().size(), 1);
    // Articles 100 to 129 were followed and only the newest are kept. With a limit of 10, those
    // would be 120 to 129, and 100 + 30 - 10 gives 120, the oldest of them.
    EXPECT_EQ(history.current(page).contentId, 100 + 30 - ArticleFollowHistory::limit);
}

class ArticleSheetTest : public testing::Test {
protected:
    // The options let a derived fixture start the app differently, for example in another
    // language.
    explicit ArticleSheetTest(test::TestAppOptions options = {}) : app(std::move(options)) {}

    // Hands the sheet over to the app's sheets, which may destroy it once it is closed, so a test
    // that closes it should hold it in a QPointer. The context is passed on here, so changes to it
    // belong before this call.
    DictionaryEntrySheet& open(QList<DictionaryEntry> articles, int index = 0) {
        auto* sheet = new DictionaryEntrySheet(
            app.context().ui, context,
            {.articles = std::move(articles), .initialIndex = index, .accent = colors::teal});
        app.context().ui.sheets.show(sheet);
        return *sheet;
    }

    test::TestApp app;
    PlaybackCoordinator coordinator;
    QList<LocalReferenceHit> opened;
    // Initialised from app and coordinator, so it has to be declared after both: members are built
    // in the order of their declaration.
    TermSheetContext context{
        .tts = app.context().speech.sharedRuntimeInstance(),
        .coordinator = coordinator,
        .hostOwnerId = u"understand:shared:1"_s,
        .onOpenPassage = [this](const LocalReferenceHit& hit) { opened.append(hit); }};
};

TEST_F(ArticleSheetTest, GoingBackShowsEachArticleWhereItWasLeft) {
    DictionaryEntrySheet& sheet = open({article(1, 80), article(2, 80)});
    QScrollBar& bar = *sheet.body().verticalScrollBar();
    app->settle();
    ASSERT_GT(bar.maximum(), 300);
    bar.setValue(300);
    test::await(sheet.follow(article(7, 80)));
    // A followed article starts at its top, whatever the place of the one before it. The bar may
    // get there only after follow() has finished, hence the wait.
    ASSERT_TRUE(test::waitUntil([&] { return bar.value() == 0; }));
    // Article 1 was left at 300 and article 7 is left at 150, so a mix-up of the two places would
    // show on the way back.
    bar.setValue(150);
    // Shorter than the place to go back to, which its own height must not cut.
    test::await(sheet.follow(article(8, 1)));
    EXPECT_TRUE(sheet.history().canGoBack());
    EXPECT_EQ(sheet.currentArticle().contentId, 8);

    const auto spokenName = [&sheet] {
        return QAccessible::queryAccessibleInterface(&sheet)->text(QAccessible::Name);
    };
    EXPECT_EQ(spokenName(), article(8, 1).title) << "a reader hears which article is shown";

    test::await(sheet.goBack());
    EXPECT_EQ(sheet.currentArticle().contentId, 7);
    EXPECT_EQ(spokenName(), article(7, 80).title);
    // A scroll bar clamps its value to its current maximum, so 150 can be restored only once
    // article 7 has its full height again.
    EXPECT_TRUE(test::waitUntil([&] { return bar.value() == 150; })) << bar.value();
    test::await(sheet.goBack());
    EXPECT_EQ(sheet.currentArticle().contentId, 1);
    EXPECT_TRUE(sheet.history().isEmpty());
    EXPECT_TRUE(test::waitUntil([&] { return bar.value() == 300; })) << bar.value();
}

TEST_F(ArticleSheetTest, ANarrowSheetComesBackToTheEndOfALongArticle) {
    // Its lines wrap here, so the article is at its tallest.
    app->resize(360, 560);
    DictionaryEntrySheet& sheet = open({article(1, 30)});
    QScrollBar& bar = *sheet.body().verticalScrollBar();
    app->settle();
    const int end = bar.maximum();
    ASSERT_GT(end, 0);
    bar.setValue(end);
    test::await(sheet.follow(article(2)));
    app->settle();
    test::await(sheet.goBack());
    // The exact end is the strictest place to restore: if it were set before the text had wrapped
    // to its full height, the bar would clamp it to something less.
    EXPECT_TRUE(test::waitUntil([&] { return bar.value() == end; }))
        << bar.value() << " of " << end;
}

/// Whether the text of the sheet's body stays clear of its scroll bar, which shows.
void expectTextClearOfTheScrollBar(test::TestApp& app, DictionaryEntrySheet& sheet) {
    app->resize(360, 560);
    app->settle();
    const ThinScrollBar& bar = sheet.body().scrollBar();
    ASSERT_TRUE(bar.isVisible());
    // The bar and the text items report positions in their own parents' coordinates, so both are
    // mapped to the sheet before they are compared.
    const QRect barRect(bar.mapTo(&sheet, QPoint()), bar.size());
    FlexLayout& content = sheet.body().content();
    // Starts out as a null rectangle, which adds nothing to a union, and grows to enclose each
    // item of the content.
    QRect text;
    for (int i = 0; i < content.count(); ++i) {
        text |= content.itemAt(i)->geometry();
    }
    text.translate(content.parentWidget()->mapTo(&sheet, QPoint()));
    EXPECT_FALSE(barRect.intersects(text)) << "bar " << barRect.left() << "-" << barRect.right()
                                           << ", text " << text.left() << "-" << text.right();
}

TEST_F(ArticleSheetTest, KeepsTheTextClearOfTheScrollBar) {
    expectTextClearOfTheScrollBar(app, open({article(1, 30)}));
}

TEST_F(ArticleSheetTest, BackRetracesAFollowedLinkBeforeItClosesTheSheet) {
    DictionaryEntrySheet& sheet = open({article(1)});
    QPointer<DictionaryEntrySheet> alive(&sheet);
    test::await(sheet.follow(article(2)));
    // This is the app's back action, not the sheet's goBack(). It gives the test nothing to await,
    // so the outcome is polled.
    app->goBack();
    ASSERT_TRUE(test::waitUntil([&] { return sheet.history().isEmpty(); }));
    EXPECT_TRUE(sheet.isOpen());
    EXPECT_EQ(sheet.currentArticle().contentId, 1);
    app->goBack();
    // The sheet may be destroyed as soon as it closes, so the null check has to come before
    // isOpen().
    EXPECT_TRUE(test::waitUntil([&] { return !alive || !alive->isOpen(); }));
}

TEST_F(ArticleSheetTest, AnOpenListOfAFewPassagesLeavesTheRestToTheText) {
    app->resize(360, 560);
    DictionaryEntry river = article(1, 30);
    river.passage = {{.startRef = u"41001004"_s, .endRef = u"41001005"_s}};
    DictionaryEntrySheet& sheet = open({river});
    // The control is found by its label in the app's language for a count of one, so the article
    // must have exactly one passage.
    app->click(app.l10n().projectKeyTermPassageCount(1));
    app->settle();
    const QList<ListView*> lists = sheet.findChildren<ListView*>();
    ASSERT_EQ(lists.size(), 1);
    ASSERT_TRUE(lists.first()->isVisible());
    // A list taller than its size hint would hold empty space that the thirty paragraphs could
    // use.
    EXPECT_LE(lists.first()->height(), lists.first()->sizeHint().height());
}

TEST_F(ArticleSheetTest, FollowsNothingThatWouldChangeNothing) {
    DictionaryEntrySheet& sheet = open({article(1), article(2)});
    // Article 1 is already on show, so a step recorded here would make the next back seem to do
    // nothing.
    test::await(sheet.follow(article(1)));
    test::await(sheet.follow(article(5, 0, u""_s)));
    EXPECT_TRUE(sheet.history().isEmpty());
    EXPECT_EQ(sheet.currentArticle().contentId, 1);
}

TEST_F(ArticleSheetTest, APassageOnlyInWithheldTextAsksForTheContentTermsOnce) {
    const AppScope& scope = app.context();
    const QString folder = app.profile.supportPath(u"content_bundles/ofxlocked/eng/43"_s);
    // Installs the bundle by unpacking it into the profile. The Bible service is reloaded
    // afterwards so that it takes in the new files.
    ZipReader zip(test::fixtureBundle(u"ofxlocked-eng-43"_s));
    for (const ZipEntry& entry : zip.entries()) {
        if (entry.isFile) {
            test::makeFile(folder + u'/' + entry.name, zip.read(entry, entry.size));
        }
    }
    test::await(scope.content.bible.reload());
    DictionaryEntry mark = article(1);
    mark.passage = {{.startRef = u"41001001"_s, .endRef = u"41001002"_s}};
    // The leading digits of the references tell the books apart: 43 here, as in the name of the
    // installed bundle, and 41 for mark.
    DictionaryEntry john = article(2);
    john.passage = {{.startRef = u"43001001"_s, .endRef = u"43001002"_s}};

    const TermSheetServices services{.app = scope.keyTerms,
                                     .tts = scope.speech.sharedRuntimeInstance(),
                                     .connectivity =
                                         scope.understand.referencePlayer.core.connectivity,
                                     .contentCache = scope.contentCache,
                                     .contentTerms = &scope.contentTerms};
    // Opened through showDictionaryEntrySheet rather than open(), because the content terms reach
    // the sheet through the services.
    DictionaryEntrySheet& sheet = showDictionaryEntrySheet(
        services,
        termSheetContext(services, u"understand:shared:1"_s, PlaybackTextContentType::dictionary),
        {mark, john}, 0, scope.content.dictionary);
    // Settles before counting, so that a zero is not merely a dialog still on its way.
    const auto asked = [&] {
        app->settle();
        return app->all<EndUserTermsDialog>().size();
    };
    EXPECT_EQ(asked(), 0) << "Mark is not withheld";
    test::await(sheet.pages().goToPage(1));
    ASSERT_TRUE(test::waitUntil([&] { return asked() == 1; }));
    // Closed first, so that asking a second time would show up as a new dialog.
    app->all<EndUserTermsDialog>().front()->dismiss();
    ASSERT_TRUE(test::waitUntil([&] { return asked() == 0; }));
    // Leaves john's page and returns to it, which would ask again if the sheet did not remember
    // having asked.
    test::await(sheet.pages().goToPage(0));
    test::await(sheet.pages().goToPage(1));
    EXPECT_EQ(asked(), 0) << "once for the sheet";
}

TEST_F(ArticleSheetTest, APageChangeLeavesTheFollowedArticles) {
    // Index 5 lies beyond the two articles and is brought back to the last page, 1.
    DictionaryEntrySheet& sheet = open({article(1), article(2)}, 5);
    EXPECT_EQ(sheet.pageIndex(), 1);
    test::await(sheet.follow(article(9)));
    // Changing the page drops the followed steps altogether, so the sheet shows the new page's own
    // article and not article 9.
    test::await(sheet.pages().goToPage(0));
    EXPECT_TRUE(sheet.history().isEmpty());
    EXPECT_EQ(sheet.currentArticle().contentId, 1);
}

class ArabicArticleSheetTest : public ArticleSheetTest {
protected:
    // Arabic is written from right to left, so this fixture repeats the scroll bar and reading
    // order checks for that direction.
    ArabicArticleSheetTest() : ArticleSheetTest({.language = u"ar"_s}) {}
};

/// Every control of the sheet has a name and comes in reading order, on the page's own article,
/// with its passages open, and on a followed one, where a back button takes the page buttons'
/// place.
void expectEveryControlIsNamedAndReached(test::TestApp& app, DictionaryEntrySheet& sheet) {
    // The accessible reading comes first, since the controls it finds reachable are what the tab
    // order is then checked against. The faults of both are joined, so a failed comparison with
    // the empty list prints each of them.
    const auto faults = [&] {
        app->settle();
        const test::AccessibleReading found = test::readAccessibly(sheet);
        return found.faults + test::tabbingFaults(app.driver(), sheet, found.reachable);
    };
    EXPECT_EQ(faults(), QStringList()) << "on its page";
    app->click(app.l10n().projectKeyTermPassageCount(1));
    EXPECT_EQ(faults(), QStringList()) << "with its passages open";
    test::await(sheet.follow(article(9)));
    EXPECT_EQ(faults(), QStringList()) << "followed";
}

// Gives the entry a single passage, which the label clicked in expectEveryControlIsNamedAndReached
// relies on. The entry is taken by value, so the caller's own is left as it was.
DictionaryEntry withPassage(DictionaryEntry entry) {
    entry.passage = {{.startRef = u"41001004"_s, .endRef = u"41001005"_s}};
    return entry;
}

TEST_F(ArticleSheetTest, AReaderFindsEveryControlNamedAndInOrder) {
    // The second article gives the sheet a page to turn to, so there are page buttons for the back
    // button to replace.
    expectEveryControlIsNamedAndReached(app, open({withPassage(article(1)), article(2)}));
}

TEST_F(ArabicArticleSheetTest, AReaderFindsEveryControlNamedAndInOrder) {
    expectEveryControlIsNamedAndReached(app, open({withPassage(article(1)), article(2)}));
}

TEST_F(ArabicArticleSheetTest, KeepsTheTextClearOfTheScrollBar) {
    expectTextClearOfTheScrollBar(app, open({article(1, 30)}));
}

/// A host that makes way for the sheet's reading only when the test says so.
class HeldReading final : public TermSheetReading {
public:
    // The task finishes when madeWay is resolved, so a reading that awaits it stays suspended for
    // as long as the test wants.
    [[nodiscard]] QCoro::Task<> prepareReadAloud() override { return madeWay.task(); }

    Promise<> madeWay;
};

// Tapping a passage closes the sheet at once, also while its reading still waits for the tab's
// audio to make way.
TEST_F(ArticleSheetTest, AReadingAskedForJustBeforeTheSheetClosedNeverStarts) {
    TtsService& tts = context.tts;
    ASSERT_TRUE(test::await(tts.initialize({})));
    const auto reading = std::make_shared<HeldReading>();
    context.reading = reading;
    // Held in a QPointer because the test waits for the sheet to be destroyed, not just closed.
    QPointer<DictionaryEntrySheet> sheet(&open({article(1)}));
    app->settle();
    app->click(*sheet->findChild<TtsControls*>()->playPause());
    sheet->dismiss();
    ASSERT_TRUE(test::waitUntil([&] { return sheet.isNull(); }));

    // The reading may go on only now, when its sheet no longer exists. It must then neither become
    // the coordinator's active owner nor speak, as checked below.
    reading->madeWay.resolve();
    // What the speech engine was asked before this has been answered once this is.
    test::await(tts.stop());
    app->settle();
    EXPECT_FALSE(coordinator.activeOwnerId());
    EXPECT_EQ(app.speech.speech.spoken, QStringList());
}

// Nothing shows the reading until it begins, so a reader may well press again meanwhile.
TEST_F(ArticleSheetTest, APressWhileTheReadingIsSetUpStartsItOnce) {
    TtsService& tts = context.tts;
    ASSERT_TRUE(test::await(tts.initialize({})));
    const auto reading = std::make_shared<HeldReading>();
    context.reading = reading;
    DictionaryEntrySheet& sheet = open({article(1)});
    app->settle();
    QStringList& calls = app.speech.speech.calls;
    // Clears the record of engine calls, presses the button while the reading is held, lets it go,
    // and waits for playback before stopping. The calls are returned as a copy, so the next run's
    // clearing does not touch them.
    const auto read = [&](int presses) {
        calls.clear();
        for (int press = 0; press < presses; ++press) {
            app->click(*sheet.findChild<TtsControls*>()->playPause());
        }
        reading->madeWay.resolve();
        EXPECT_TRUE(test::waitUntil([&] { return tts.isPlaying(); })) << presses;
        test::await(tts.stop());
        return calls;
    };
    // The double press has to be the first run, while madeWay is still unresolved. In a later run
    // it already is resolved, and the second press might no longer fall within the set-up.
    const QStringList pressedTwice = read(2);
    EXPECT_EQ(pressedTwice, read(1)) << "set up and read as for one press";
    // Equal records alone would also pass if both runs spoke twice or not at all, so the number of
    // speak calls is checked too.
    EXPECT_EQ(pressedTwice.count(u"speak"_s), 1);
}

/// A host that keeps a voice of its own.
class VoicedReading final : public TermSheetReading {
public:
    // Only the voice is overridden; the rest of the reading behaves as TermSheetReading defines
    // it.
    [[nodiscard]] QString voiceName() const override { return u"test.Brian"_s; }
};

// A reading in another language leaves the service on that language's default voice; the article
// is read in the host's voice all the same.
TEST_F(ArticleSheetTest, ReadsInTheHostsVoiceAfterAReadingInAnotherLanguage) {
    TtsService& tts = context.tts;
    ASSERT_TRUE(test::await(tts.initialize({})));
    context.reading = std::make_shared<VoicedReading>();
    DictionaryEntrySheet& sheet = open({article(1)});
    app->settle();
    // The change of locale leaves no voice selected, as the next line makes sure, so the voice
    // found after the press must have been chosen for this reading.
    test::await(tts.setLocale(u"fr-FR"_s));
    ASSERT_FALSE(tts.selectedVoice());
    app->click(*sheet.findChild<TtsControls*>()->playPause());
    ASSERT_TRUE(test::waitUntil([&] { return tts.isPlaying(); }));
    ASSERT_TRUE(tts.selectedVoice());
    EXPECT_EQ(tts.selectedVoice()->name, u"test.Brian"_s);
    test::await(tts.stop());
}

TEST_F(ArticleSheetTest, ALinkFollowedAsThePageChangesGoesBackToTheNewPage) {
    ASSERT_TRUE(test::await(context.tts.initialize({})));
    DictionaryEntrySheet& sheet = open({article(1), article(2)});
    // Each waits for the reading to stop, the page change first.
    QCoro::Task<> paging = sheet.pages().goToPage(1);
    // A QCoro task starts running when it is called, so both are under way before either is
    // awaited. The page change to article 2 takes effect first, and the followed link must record
    // that page as its origin: going back then gives 2, where a page noted at the time of the call
    // would give 1.
    QCoro::Task<> following = sheet.follow(article(9));
    test::await(std::move(paging));
    test::await(std::move(following));
    ASSERT_EQ(sheet.currentArticle().contentId, 9);
    test::await(sheet.goBack());
    EXPECT_EQ(sheet.currentArticle().contentId, 2);
    EXPECT_TRUE(sheet.history().isEmpty()) << "back on its page, with the page buttons";
}

} // namespace
} // namespace orvel
