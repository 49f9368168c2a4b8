/*
 * Checks which state the study tab shows and how it moves between them: nothing chosen, no
 * resources, a failed load, content that arrives while it is open or loading, and bundles of
 * extreme size. Tests on the shared fixture act on the application's own tab. Where the moment of
 * the first load matters, a separate frame with its own Bible and guide readers is built and
 * started by hand. The last test runs the download page against a local catalogue server and so
 * sets up its own application.
 */
#include "understand_tab_fixture.h"

#include "app/app_navigator.h"
#include "l10n/display_text.h"
#include "providers/selection/reference_audio_store.h"
#include "providers/settings/settings_store.h"
#include "providers/store/topics.h"
#include "screens/get_content/content_list.h"
#include "screens/get_content/get_content_screen.h"
#include "screens/understand/understand_screen.h"
#include "screens/understand/understand_states.h"
#include "screens/understand/understand_view.h"
#include "services/get_content/get_content_controller.h"
#include "services/understand/understand_frame.h"
#include "support/app/test_app.h"
#include "support/content/content_catalogue_server.h"
#include "support/content/fixture_content.h"
#include "support/get_content/get_content_rows.h"
#include "support/hostile_texts.h"
#include "support/readers/installed_readers.h"
#include "support/waiting.h"
#include "support/window_beat.h"
#include "views/kit/input/focus_order.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/lists/list_view.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QScrollBar>

#include <functional>

namespace orvel {
namespace {

TEST_F(UnderstandTab, SaysWhyThereIsNothingToStudy) {
    EXPECT_TRUE(app->waitFor(app.l10n().choosePassageFirst()));
    EXPECT_TRUE(app->shows(app.l10n().selectPassageHint()));

    // The passage has a title but no reference, so there is nothing to look content up by. The
    // message has to fall back on the title.
    Pericope untitled = test::makePericope(u"bare"_s, {});
    untitled.title = u"Lost coin"_s;
    choose(untitled);
    EXPECT_TRUE(app->waitFor(app.l10n().noContentAvailable(isolated(u"Lost coin"_s))));

    // With a reference the tab can search and finds nothing installed, which is a different state
    // with a way on to translating.
    choose(test::makePericope());
    EXPECT_TRUE(app->waitFor(app.l10n().noResourcesTitle()));
    app->click(app.l10n().navTranslate());
    EXPECT_EQ(app.state().settings().currentTabIndex(), tabIndex::translate);
}

TEST_F(UnderstandTab, AnotherInstallsTitleShowsAsOneRunOnOneLine) {
    // A title reaches the screen by two routes, and the loop tries both: inside the sentence shown
    // for a passage without a reference, and alone in the header of one that has a reference.
    for (const auto& [what, sent, shown] : test::hostileTexts()) {
        Pericope untitled = test::makePericope(u"bare"_s, {});
        untitled.title = sent;
        choose(untitled);
        EXPECT_TRUE(app->waitFor(app.l10n().noContentAvailable(test::isolatedRun(shown)))) << what;

        Pericope titled = test::makePericope();
        titled.title = sent;
        choose(titled);
        EXPECT_TRUE(app->waitFor(test::isolatedRun(shown))) << what;
    }
}

TEST_F(UnderstandTab, AChosenPassageOpensHereUnlessItHasTakes) {
    app.state().settings().setTabIndex(tabIndex::choose);
    app.navigator().openPassage(test::makePericope());
    EXPECT_EQ(app.state().settings().currentTabIndex(), tabIndex::understand);

    // Returns to the choosing tab first, since the earlier opening moved to the study tab. The
    // builder's default take then makes the same call lead to translating.
    app.state().settings().setTabIndex(tabIndex::choose);
    app.addTake(test::makeTake());
    app.navigator().openPassage(test::makePericope());
    EXPECT_EQ(app.state().settings().currentTabIndex(), tabIndex::translate);
}

TEST_F(UnderstandTab, AReviewProjectIsNotOfferedTranslatingAndOfflineNothingDownloads) {
    // Works on a copy of the active project and stores it, so the tab hears about the change.
    Project project = *app.state().projects().activeProject();
    project.bundleType = BundleType::refine;
    app.state().projects().updateProject(project);
    choose(test::makePericope());
    ASSERT_TRUE(app->waitFor(app.l10n().noResourcesDownload()));
    // Exactly one button remains, the download; the one leading to translating is left out.
    EXPECT_EQ(app->all<ResourceActionButton>().size(), 1);

    app.network.setKinds({ConnectionKind::none});
    // The frame learns of the lost connection later, and the button's state follows from that, so
    // the wait has to come before the button is inspected.
    ASSERT_TRUE(test::waitUntil([&] { return !frame().isOnline(); }));
    // Heard as a button that cannot be used now.
    const QAccessibleInterface& download =
        *QAccessible::queryAccessibleInterface(app->all<ResourceActionButton>().front());
    EXPECT_EQ(download.role(), QAccessible::Button);
    EXPECT_TRUE(download.state().disabled);
    // The click is made on the disabled button on purpose. Settling afterwards gives a page that
    // opened wrongly the time to appear.
    app->click(app.l10n().noResourcesDownload());
    app->settle();
    EXPECT_TRUE(app->shows(app.l10n().noResourcesTitle())) << "no page opened over the tab";
}

TEST_F(UnderstandTab, AProjectOfAnotherKindSeesNoInstalledContent) {
    installMarkBible();
    // Waits until the reader itself can find the passage, so that the empty list further down
    // cannot be put down to a bundle not yet read.
    ASSERT_TRUE(test::waitUntil(
        [&] { return app.context().content.bible.findPassage(markOpening).has_value(); }));
    choose(test::makePericope(u"mark"_s, markOpening));
    launch(frame().reloadServices());
    // The frame does hold the Bible passage; it is the project's kind that keeps the sections
    // empty. Both facts are checked, to separate hidden content from absent content.
    ASSERT_TRUE(test::waitUntil([&] { return frame().content().biblePassages.size() == 1; }));
    EXPECT_TRUE(frame().content().sections.isEmpty()) << "only the header";
    EXPECT_TRUE(app->shows(u"Title of mark"_s)) << "the header stands above the empty list";
    EXPECT_FALSE(app->shows(app.l10n().noResourcesTitle()));

    // Nothing is installed or chosen again here. Changing the project's kind alone must bring out
    // the sections, compared in their exact order.
    makeAncient();
    ASSERT_TRUE(test::waitUntil([&] {
        return frame().content().sections ==
               QList{UnderstandSection::explanationGroup, UnderstandSection::bibles,
                     UnderstandSection::keyTerms, UnderstandSection::studyGuideMedia};
    }));
    const QList<ReferenceAudio>& offered = app.state().referenceAudio().availableReferenceAudios();
    // With a Bible as the sole bundle there is one reference to offer, though four sections are
    // listed.
    ASSERT_EQ(offered.size(), 1);
    EXPECT_TRUE(offered.front().isScripture());
}

TEST_F(UnderstandTab, NotesWithNothingToReadStillCountAsResources) {
    // An assertion that fails in a helper returns from the helper alone; this wrapper stops the
    // test as well.
    ASSERT_NO_FATAL_FAILURE(installNoteAndChoose("<p> </p>"));
    // The reader has the notes before the frame's reload that found them has ended.
    EXPECT_TRUE(test::waitUntil(
        [&] { return !frame().content().sections.contains(UnderstandSection::noResources); }));
    // The markup leaves no words, so no group is made, yet the installed note keeps the tab from
    // claiming there are no resources.
    EXPECT_TRUE(frame().content().translatorNoteGroups.isEmpty()) << "nothing to read";
}

TEST_F(UnderstandTab, AHugeNoteIsReadWithoutHoldingTheWindow) {
    // Some five megabytes of markup in one note, as a hostile bundle may hold.
    const QByteArray sentence = "<p>The <b>beginning</b> of the good news, told again. </p>";
    // The sentence is 58 bytes long, so 5,000,000 / 58 gives 86,206 copies, or 4,999,948 bytes. It
    // has no quotes or backslashes, which the helper's hand-built JSON could not take.
    ASSERT_NO_FATAL_FAILURE(installNoteAndChoose(sentence.repeated(5'000'000 / sentence.size())));

    // Moves away from the note, so that coming back to it makes the frame prepare it again while
    // the beat is measuring.
    choose(test::makePericope(u"elsewhere"_s, u"41002001-41002005"_s));
    ASSERT_TRUE(frame().content().translatorNoteGroups.isEmpty());

    // Started before the passage changes and stopped after the note has appeared, so the longest
    // pause covers the whole of the work in between.
    test::WindowBeat beat;
    // Selecting from a timer puts the work inside the event loop that waitUntil runs, as a user's
    // click would, instead of in the test's own call.
    QTimer::singleShot(0, &frame(), [&] {
        app.state().selection().selectPericope(test::makePericope(u"mark"_s, markOpening));
    });
    ASSERT_TRUE(test::waitUntil([&] { return !frame().content().translatorNoteGroups.isEmpty(); }));
    app->settle();
    beat.stop();
    // Turning the note's markup into text to read, and finding its section, took most of a
    // second on the window's thread.
    EXPECT_LT(beat.longestPause(), 400);
    // Builds the reference from the text the frame has prepared and checks its beginning, so a
    // quick but empty result would not pass.
    const ReferenceAudio note =
        notesReference(frame().content().translatorNoteGroups.front(), frame().notesText());
    EXPECT_TRUE(note.speakableText.startsWith(u"The beginning of the good news"_s));
}

TEST_F(UnderstandTab, TensOfThousandsOfNotesAreGroupedApartAndShownInTheirSections) {
    // A hostile bundle's notes on every number of a wide passage, in seven sections.
    constexpr int count = 49'000;
    // 49,000 notes over 7 sections make 7,000 in each, the size expected of the first group below.
    constexpr int sections = 7;
    makeAncient();
    test::writeManyTranslatorNotes(app.profile.supportPath(u"content_bundles/ofxotn/eng/41"_s),
                                   count, sections);
    app.context().resourceStorage.bumpContentBundlesDiskGeneration();
    const QString wide = u"41001001-41999999"_s;
    // Starts on a passage in chapter 0, away from the wide one, so that the grouping begins with
    // the later selection.
    choose(test::makePericope(u"elsewhere"_s, u"41000001-41000002"_s));
    launch(frame().reloadServices());
    ASSERT_TRUE(test::waitUntil([&] {
        // Asks the reader directly for the wide passage. The count shows that the whole bundle has
        // been read before the frame is made to group it.
        return app.context().content.translatorNotes.findNotesForPassage(wide).size() == count;
    }));
    app->settle();

    QTimer::singleShot(0, &frame(), [&] {
        app.state().selection().selectPericope(test::makePericope(u"wide"_s, wide));
    });
    // The number of groups is the sign that grouping is complete, as one group stands for each
    // section.
    ASSERT_TRUE(
        test::waitUntil([&] { return frame().content().translatorNoteGroups.size() == sections; }));
    // Another notice of the state finds the same notes grouped already.
    emit app.state().changed(allTopics);
    app->settle();
    const OtnNoteGroup& first = frame().content().translatorNoteGroups.front();
    EXPECT_EQ(first.reference, u"0-1"_s);
    EXPECT_EQ(first.notes.size(), count / sections);
    // The range ends at 49,000 − 7 = 48,993. That fits a first section holding each seventh number
    // from 0: 6,999 steps of 7 lead to 48,993.
    EXPECT_EQ(first.label, u"Mark 1:0\u2013"_s + QString::number(count - sections));
}

TEST_F(UnderstandTab, AnotherPassageIsShownFromItsBeginning) {
    // Two passages that both hold every note of a long list.
    makeAncient();
    // Seventy notes in seven groups are few enough to load quickly; whether they overfill the
    // window is checked further down.
    test::writeManyTranslatorNotes(app.profile.supportPath(u"content_bundles/ofxotn/eng/41"_s), 70,
                                   7);
    app.context().resourceStorage.bumpContentBundlesDiskGeneration();
    launch(frame().reloadServices());
    choose(test::makePericope(u"first"_s, u"41001001-41999999"_s));
    ASSERT_TRUE(
        test::waitUntil([&] { return frame().content().translatorNoteGroups.size() == 7; }));
    app->settle();
    QScrollBar& offset = *view().scroller()->verticalScrollBar();
    // In a list that fits the window the offset is 0 from the start, and the test would pass
    // without showing a thing.
    ASSERT_GT(offset.maximum(), 0) << "the list is to be longer than the window";
    // A duration of zero asks for the jump without an animation; the wait then confirms that the
    // end was reached.
    view().scroller()->scrollToEnd(std::chrono::milliseconds(0));
    ASSERT_TRUE(test::waitUntil([&] { return offset.value() == offset.maximum(); }));

    // One verse shorter than the first range, it still covers the same notes. The list keeps its
    // length, so an offset of 0 must come from the change of passage and not from a shorter list.
    choose(test::makePericope(u"second"_s, u"41001001-41999998"_s));
    ASSERT_TRUE(test::waitUntil([&] { return frame().content().pericope.id == u"second"_s; }));
    app->settle();
    // Checked again for the new passage, because a list that had shrunk to fit would also report
    // 0.
    EXPECT_GT(offset.maximum(), 0);
    EXPECT_EQ(offset.value(), 0);
}

TEST_F(UnderstandTab, ContentInstalledFromGetContentShowsOnClosing) {
    // The bundle is an ancient-text one for this purpose: in a project of another kind its section
    // would stay hidden even once installed.
    makeAncient();
    choose(test::makePericope(u"mark"_s, markOpening));
    ASSERT_TRUE(app->waitFor(app.l10n().noResourcesTitle()));
    app->click(app.l10n().noResourcesDownload());
    // The prompt no longer showing is the sign that the download page covers the tab, so the
    // install below happens behind that page.
    ASSERT_TRUE(test::waitUntil([&] { return !app->shows(app.l10n().noResourcesTitle()); }));

    installMarkBible();
    // No reload is called for here. Closing the page has to be enough for the frame to pick up the
    // new generation.
    app->goBack();
    ASSERT_TRUE(test::waitUntil([&] { return frame().content().biblePassages.size() == 1; }));
    EXPECT_TRUE(frame().content().sections.contains(UnderstandSection::bibles));
    EXPECT_FALSE(frame().content().sections.contains(UnderstandSection::noResources));
}

// The prompt that opened Get Content goes once content is in: the keyboard that came back to it
// goes on to the first of that content, rather than wherever Qt would hand it.
TEST_F(UnderstandTab, TheKeyboardGoesOnToTheContentThatReplacesThePrompt) {
    makeAncient();
    choose(test::makePericope(u"mark"_s, markOpening));
    ASSERT_TRUE(app->waitFor(app.l10n().noResourcesTitle()));
    // The prompt is focused and pressed by keyboard, so that closing the page has a keyboard
    // position to return to.
    app->find(app.l10n().noResourcesDownload()).setFocus(Qt::TabFocusReason);
    app->press(Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return !app->shows(app.l10n().noResourcesTitle()); }));

    installMarkBible();
    app->goBack();
    ASSERT_TRUE(test::waitUntil([&] { return frame().content().biblePassages.size() == 1; }));
    app->settle();
    auto& screen = app->find<UnderstandScreen>();
    // Taken after settling, when the prompt has made way for the sections; the first stop of the
    // screen as it now stands is where focus should be.
    const QWidgetList stops = focusStops(screen);
    ASSERT_FALSE(stops.isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), stops.front());
}

/// A frame of the tab over readers of its own, which load only once it is shown.
struct OwnReaders {
    // The Bible and guide readers are new, while notes, dictionary and words come from the
    // application. The languages are a function, so a test can make reading them fail. The text
    // lookup holds the application by reference, so the application must outlive this object.
    explicit OwnReaders(test::TestApp& app, std::function<QStringList()> contentLanguages =
                                                test::InstalledReaders::english)
        : readers(app.context().preferences, app.context().folders, app.context().resourceStorage,
                  app.context().contentTerms.endUserTerms, std::move(contentLanguages)),
          content{.bible = readers.bible,
                  .guides = readers.guides,
                  .translatorNotes = app.context().content.translatorNotes,
                  .translationNotes = app.context().content.translationNotes,
                  .dictionary = app.context().content.dictionary,
                  .translationWords = app.context().content.translationWords,
                  .storage = app.context().resourceStorage,
                  .fingerprints = readers.fingerprints},
          frame({.state = app.context().understand.state,
                 .content = content,
                 .tts = app.context().understand.referencePlayer.core.tts,
                 .connectivity = app.context().understand.referencePlayer.core.connectivity,
                 .notesText = app.context().understand.notesText,
                 .l10n = [&app]() -> const AppLocalizations& { return app.l10n(); },
                 .offerContentTerms = [](auto&&...) {}},
                {}) {}

    // The order of these members counts: content refers to the readers, and the frame is built
    // from content. They are constructed from top to bottom and destroyed in reverse, so the frame
    // goes before what it uses.
    test::InstalledReaders readers;
    const InstalledContent content;
    UnderstandFrame frame;
};

TEST_F(UnderstandTab, AFailedLoadKeepsItsErrorUntilRetried) {
    // A Bible reader whose content languages cannot be read while `failing` holds.
    bool failing = true;
    const AppScope& scope = app.context();
    // Captures the flag by reference, so changing it later changes what the reader meets the next
    // time it asks.
    OwnReaders own(app, [&failing] {
        if (failing) {
            throw std::runtime_error("The languages are unreadable");
        }
        return test::InstalledReaders::english();
    });
    UnderstandFrame& frame = own.frame;
    test::InstalledReaders& readers = own.readers;
    // The frame belongs to no visible view, so the test itself tells it that it is shown, and this
    // begins the first load.
    frame.viewShown();
    // Cleared at once, so the cause of the failure is gone while the error still stands. The load
    // must have met the exception by now, or the failed state expected below would not come about.
    failing = false;
    ASSERT_TRUE(test::waitUntil([&] { return !frame.isLoading(); }));
    ASSERT_EQ(frame.body(), UnderstandBody::failed);

    // Coming back to the tab or closing Get Content reloads the readers whose content changed.
    scope.resourceStorage.bumpContentBundlesDiskGeneration();
    // Awaited to its end, with languages that can now be read and a new generation on disk. The
    // error stays, for an ordinary reload is not the user's request to try again.
    test::await(frame.reloadServices());
    EXPECT_EQ(frame.body(), UnderstandBody::failed);
    EXPECT_EQ(frame.loadError(), QString::fromLatin1(UnderstandFrame::loadFailedMessage));

    // retry() is the way out of the failed state: it loads afresh, and both the body and the
    // stored error must change.
    frame.retry();
    ASSERT_TRUE(test::waitUntil([&] { return !frame.isLoading(); }));
    EXPECT_NE(frame.body(), UnderstandBody::failed);
    EXPECT_FALSE(frame.loadError());
    // Confirms that the readers have finished their walks over the folders before they are
    // destroyed at the end of the test.
    EXPECT_TRUE(readers.walksEnded());
}

TEST_F(UnderstandTab, ContentThatLandsWhileTheFirstLoadRunsShowsOnceItEnds) {
    makeAncient();
    // The passage is selected through the store and not with choose(), which would also switch to
    // the study tab.
    app.state().selection().selectPericope(test::makePericope(u"mark"_s, markOpening));
    app.state().settings().setTabIndex(tabIndex::choose);
    app->settle();
    const AppScope& scope = app.context();
    OwnReaders own(app);
    UnderstandFrame& frame = own.frame;
    test::InstalledReaders& readers = own.readers;
    frame.viewShown();
    // Makes sure the load is still running; otherwise the bundle would arrive after it and the
    // test would cover the ordinary case.
    ASSERT_TRUE(frame.isLoading());
    // A download finishes after the readers looked at the disk, and the tab is entered before
    // they are done.
    extractBundle(test::fixtureBundle(u"ofxbible-eng-41"_s),
                  app.profile.supportPath(u"content_bundles/ofxbible/eng/41"_s));
    scope.resourceStorage.bumpContentBundlesDiskGeneration();
    // Entering the tab is a second cause for reloading while the first load still runs, and that
    // load must not be cut short by it.
    app.state().settings().setTabIndex(tabIndex::understand);
    ASSERT_TRUE(frame.isLoading());

    // Ending the load is not enough: the generation the Bible reader loaded has to equal the one
    // on disk. A load that ended with its earlier look at the folders would leave the two apart.
    EXPECT_TRUE(test::waitUntil([&] {
        return !frame.isLoading() && readers.bible.loadedContentBundlesDiskGeneration() ==
                                         scope.resourceStorage.contentBundlesDiskGeneration();
    }));
    EXPECT_TRUE(test::waitUntil([&] { return frame.content().biblePassages.size() == 1; }));
    EXPECT_TRUE(readers.walksEnded());
}

TEST(UnderstandGetContent, ABibleDownloadedFromThePromptShowsOnClosingThePage) {
    // The version belongs to the whole process, so it is set before the server and the application
    // are made.
    QCoreApplication::setApplicationVersion(u"1.0.0"_s);
    // Declared before the application, so it is destroyed after it and stays reachable for as long
    // as the application may send requests.
    test::ContentCatalogueServer catalogue;
    test::TestApp app({.catalogHost = catalogue.host(), .trustsTestServers = true});
    Project project = *app.state().projects().activeProject();
    project.projectType = ProjectType::ancient;
    app.state().projects().updateProject(project);
    app.state().selection().selectPericope(test::makePericope(u"mark"_s, markOpening));
    app.state().settings().setTabIndex(tabIndex::understand);
    // The reference is kept while the download page lies over the tab, and is used again after the
    // page has closed.
    UnderstandFrame& frame = app->find<UnderstandScreen>().view().frame();
    ASSERT_TRUE(app->waitFor(app.l10n().noResourcesTitle()));

    app->click(app.l10n().noResourcesDownload());
    auto& page = app->find<GetContentScreen>();
    // Both flags have to clear: rows may be on screen from a finished load while a refresh is
    // still about to replace them.
    ASSERT_TRUE(test::waitUntil(
        [&] { return !page.controller().isLoading() && !page.controller().isRefreshing(); }));
    EXPECT_EQ(page.controller().selectedBook(), 41) << "on the passage's book";
    const std::optional<ContentRow> bible = test::bookRow(page, u"ofxbible-eng-41"_s);
    ASSERT_TRUE(bible);
    // Taps the part of the row that stands for the text, which starts that download and not one of
    // another kind.
    ASSERT_TRUE(test::tapRow(app.driver(), page, bible->key, ContentRowZone::text));
    // Reads the rows anew on each poll, since their state changes as the download goes on. A row
    // that is absent or has no text state counts as not done.
    ASSERT_TRUE(test::waitUntil([&] {
        for (const ContentRow& row : page.list().rows()) {
            if (row.entryId == u"ofxbible-eng-41" && row.text) {
                return row.text->state == AffordanceState::done;
            }
        }
        return false;
    }));
    app->goBack();
    ASSERT_TRUE(test::waitUntil([&] { return frame.content().biblePassages.size() == 1; }));
    EXPECT_TRUE(frame.content().sections.contains(UnderstandSection::bibles));
    // The frame's list is the data side; the heading on screen shows that the view has followed
    // it.
    EXPECT_TRUE(app->waitFor(app.l10n().referenceBibles()));
    QCoreApplication::setApplicationVersion({});
}

} // namespace
} // namespace orvel
