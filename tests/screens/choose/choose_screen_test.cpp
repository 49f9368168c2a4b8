/*
 * Drives a whole application by clicks, keys and accessibility calls, and checks what the screen
 * for choosing a passage shows, selects and tells a screen reader. Most tests first call
 * openScripture, which adds a scripture project and turns to its chapters, then add takes or own
 * passages before the step under test. Results are read back from the stores of the app's state,
 * from the widgets or through QAccessible. Much of the interface catches up later, so waitFor and
 * waitUntil poll for a result, and settle comes before anything that is measured once or must stay
 * unchanged.
 */
#include "app/app_navigator.h"
#include "app/main_window.h"
#include "l10n/app_localizations.h"
#include "models/projects/stage_labels.h"
#include "providers/projects/collection_store.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "screens/choose/choose_screen.h"
#include "screens/choose/passage_list.h"
#include "screens/translate/translate_screen.h"
#include "support/app/test_app.h"
#include "support/passages/sample_passages.h"
#include "support/records/builders.h"
#include "support/ui/accessible_controls.h"

#include "support/waiting.h"
#include "views/coverage/passage_coverage_view.h"
#include "views/kit/controls/floating_action_button.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/input/focus_order.h"
#include "views/kit/lists/keyed_column.h"
#include "views/kit/overlays/snack_bar.h"
#include "views/passages/passage_badges.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <algorithm>
#include <gtest/gtest.h>

namespace orvel {
namespace {

// GoogleTest constructs a new object of this class for each TEST_F, so app starts over each time
// and the ids used here, such as rec_1, can be the same in every test.
class ChooseScreenTest : public testing::Test {
protected:
    /// On its chapters. The first project, of stories, leaves the division at its own passages,
    /// which a scripture project without packaged lists keeps.
    void openScripture() {
        app.state().projects().createProject(test::makeScriptureProject());
        app->click(app.l10n().divisionChapter());
        // An ASSERT in a helper returns from the helper only. The calling test goes on, so a
        // failure here is usually followed by others that merely result from it.
        ASSERT_TRUE(app->waitFor(u"Genesis"_s));
    }

    // Gives Genesis 1 one take with a back translation on verse 1, which is enough for both a
    // count and a text badge on its row. The id is the one that take() looks up.
    void addTakeWithText() {
        TranslationRecording take = test::makeChapterTake(u"rec_1"_s, 1, 1);
        take.verseMarkers = {{.verseStart = 1, .backTranslation = u"At first"_s}};
        app.addTake(take);
    }

    // Reads the take from the store on each call, so a test sees what has been changed since. It
    // needs addTakeWithText to have run, because it takes the value without checking that there is
    // one.
    [[nodiscard]] TranslationRecording take() const {
        return app.state().takes().recordingById(u"rec_1"_s).value();
    }

    // Clicks the middle of one badge or button inside a row. These are areas painted by the list
    // and not widgets, so they are found through zonesOf by the number of their enum value and
    // clicked in coordinates of the viewport. The row is the model's, so a book's header counts:
    // under an open first book, its first passage is row 1.
    void tapZone(int row, PassageZone wanted) {
        auto& list = app->find<ListView>();
        const auto zones = list.zonesOf(list.model()->index(row, 0));
        const auto zone = std::ranges::find(zones, static_cast<int>(wanted), &RowZone::id);
        // A row without this badge stops here, before the end iterator would be dereferenced
        // below.
        ASSERT_NE(zone, zones.end());
        app->click(*list.viewport(), zone->rect.center());
    }

    /// "First" and "Second", in Mine.
    void addTwoCustomPassages() {
        // The callers rely on being left in Mine, with the list showing again after the second
        // Save. Each round needs that too, since it starts from the list's own Add passage.
        app->click(u"Mine"_s);
        for (const QString& title : {u"First"_s, u"Second"_s}) {
            app->click(u"Add passage"_s);
            app->fill(app->find(u"Passage title"_s), title);
            app->click(u"Save"_s);
        }
    }

    // Edits the reference of the row Genesis 1:1–31 and submits the form with Return. The row must
    // still have that name, so a second call works only if the first change was cancelled. Verse
    // 25 is the last of Genesis 2, so chapter 2 yields Genesis 2:1–25.
    void submitChapter(const QString& chapter) {
        app->rightClick(u"Genesis 1:1–31"_s);
        app->click(u"Edit reference"_s);
        app->fill(app->find(u"Chapter"_s), chapter);
        app->fill(app->find(u"End verse"_s), u"25"_s);
        app->press(Qt::Key_Return);
    }

    // The arrow reaches the driver of the window, such as click, fill and waitFor; the dot reaches
    // what lies behind it, such as the stores, the profile and the recognizer.
    test::TestApp app;
};

TEST_F(ChooseScreenTest, AProjectOfStoriesStartsInMineAndCountsSections) {
    ASSERT_TRUE(app->waitFor(u"No custom passages yet"_s));
    EXPECT_FALSE(app->shows(u"Mine"_s));
    // Both rounds enter the same title. The first saves the passage, and the second is there to be
    // refused for its name.
    for (int round = 0; round < 2; ++round) {
        app->click(u"Add passage"_s);
        app->fill(app->find(u"Passage title"_s), u"The flood"_s);
        // A new passage starts with no sections, so there is nothing to take away yet. The one
        // click on Add below makes the count 1, which is the partCount read at the end.
        EXPECT_FALSE(app->find(u"Remove"_s).isEnabled());
        // A reader on the counter's buttons hears what they count.
        for (const QString& button : {u"Remove"_s, u"Add"_s}) {
            EXPECT_EQ(QAccessible::queryAccessibleInterface(&app->find(button))
                          ->text(QAccessible::Description),
                      app.l10n().sectionsLabel());
        }
        app->click(u"Add"_s);
        app->click(u"Save"_s);
    }
    EXPECT_TRUE(app->waitFor(u"A passage with this name already exists"_s));
    // A reader on Save hears why it was refused.
    EXPECT_EQ(test::alertsShown(app.window()),
              QStringList{u"A passage with this name already exists"_s});
    // The refused form is still open and covers the list, so it has to be left before the passage
    // saved in the first round can be clicked.
    app->goBack();

    app->click(u"The flood"_s);
    EXPECT_EQ(app.state().selection().selectedPericope().value().partCount, 1);
}

TEST_F(ChooseScreenTest, PackagedDivisionsShowTheirPassagesUnderTheirCredit) {
    // The lists go into the profile before the project is created, so that they are there when its
    // divisions are first worked out.
    test::packageSampleLists(app.profile);
    // The own passages left by the first project give way to the first packaged list.
    app.state().projects().createProject(test::makeScriptureProject());
    ASSERT_TRUE(app->waitFor(u"Genesis"_s));
    EXPECT_TRUE(app->shows(app.l10n().fiaAttribution()));
    app->click(u"Genesis"_s);
    EXPECT_TRUE(app->waitFor(u"God makes the world"_s));

    app->click(u"BSB"_s);
    // No passage starts at verse 4. The search has to find the one whose range holds it, 3–5, and
    // to take the short lower-case book name.
    app->fill(app->find<TextField>(), u"gen 1:4"_s);
    EXPECT_TRUE(app->waitFor(u"Genesis 1:3–5 · Light on the first day"_s));
    app->click(u"EWE"_s);
    EXPECT_TRUE(app->waitFor(u"No passages found"_s));
}

// How wide the icon and text drawn inside a control are, leaving its outline aside.
int inkWidth(QWidget& control) {
    const QImage picture = control.grab().toImage();
    constexpr int margin = 8;
    // The colour of the control's own surface, taken in the middle of its width and 4 pixels down:
    // inside the outline, yet above the icon and text, which are looked for from 8 pixels on.
    const QColor ground = picture.pixelColor(picture.width() / 2, margin / 2);
    // These starting values make a control without ink come out negative: with a width of 100 the
    // result is -1 - 100 + 1 = -100, which fails a comparison with any positive width.
    int first = picture.width();
    int last = -1;
    for (int x = margin; x < picture.width() - margin; ++x) {
        for (int y = margin; y < picture.height() - margin; ++y) {
            // One differing pixel is enough for a column to count, so the rest of it is skipped.
            // Columns are visited from left to right, which makes the latest hit the rightmost.
            if (picture.pixelColor(x, y) != ground) {
                first = std::min(first, x);
                last = x;
                break;
            }
        }
    }
    // Both ends count: ink from column 10 to column 14 is 5 wide.
    return last - first + 1;
}

TEST_F(ChooseScreenTest, ANarrowWindowStillWritesADivisionWhoseNameNeedsTwoLines) {
    app.state().settings().setUiLanguage(u"bi"_s);
    app.state().projects().createProject(test::makeScriptureProject());
    addTakeWithText();
    app->resize(360, 640);
    QWidget& mine = app->find(app.l10n().divisionMine());
    // The change of language, the new project and the resize each lay the segments out again. The
    // picture is taken once that is over, or it could show a width that does not last.
    app->settle();
    // The bookmark alone is far narrower.
    EXPECT_GT(inkWidth(mine), 30) << app.l10n().divisionMine().toStdString();
}

TEST_F(ChooseScreenTest, ACollectionShowsItsChaptersByCoverage) {
    openScripture();
    addTakeWithText();
    // Creating this project makes it the active one. It has no takes, so the recording that the
    // collection shows can come only from the other project.
    app.state().projects().createProject(test::makeScriptureProject(u"other"_s));
    app.state().collections().createCollection({.id = u"both"_s,
                                                .projectIds = {u"bible"_s, u"other"_s},
                                                .projectType = ProjectType::ancient});
    app.navigator().enterCollectionView(u"both"_s);
    // The tab is set outright, so the test does not depend on which one the collection view opens
    // on.
    app.state().settings().setTabIndex(tabIndex::choose);
    ASSERT_TRUE(app->waitFor(u"Passages with recordings across the collection"_s));
    EXPECT_FALSE(app->shows(u"Mine"_s));

    app->click(u"Ch"_s);
    EXPECT_EQ(app->all<PassageCoverageView>().size(), 1);
    EXPECT_FALSE(app->shows(u"Show all passages"_s));
    // Rows of the coverage view leave out the book, unlike those of the list, which read Genesis
    // 1:1–31.
    app->click(u"1:1–31"_s);
    EXPECT_EQ(app.state().selection().selectedPericope().value().id, u"chapter-01001"_s);
}

TEST_F(ChooseScreenTest, DictationSearchesUntilTheScopeChanges) {
    openScripture();
    // What is heard is added to what was typed: 1 and Peter together search for 1 Peter. Peter
    // alone would not tell whether the typed part was kept.
    app->fill(app->find<TextField>(), u"1"_s);
    app->click(u"Voice typing"_s);
    // Listening starts some time after the click, and words can be heard only once it has.
    ASSERT_TRUE(test::waitUntil([&] { return app.speech.recognizer->isListening(); }));
    app.speech.recognizer->hear(u"Peter"_s);
    EXPECT_TRUE(app->waitFor(u"1 Peter 5:1–14"_s));

    // The project that the application starts with. Going back to it changes the scope, which has
    // to end the dictation and also empty the search.
    app.state().projects().setActiveProject(u"project-1"_s);
    EXPECT_TRUE(test::waitUntil([&] { return !app.speech.recognizer->isListening(); }));
    // Read without waiting: the field has to be empty by the time the recognizer has stopped, so
    // that no late word lands in the new project's search.
    EXPECT_EQ(app->find<TextField>().text(), QString());
}

TEST_F(ChooseScreenTest, LeavingTheTabEndsDictation) {
    openScripture();
    app->click(u"Voice typing"_s);
    ASSERT_TRUE(test::waitUntil([&] { return app.speech.recognizer->isListening(); }));
    // The tab changes through the setting and not by a click, so the dictation has to end however
    // the tab is left.
    app.state().settings().setTabIndex(tabIndex::translate);
    EXPECT_TRUE(test::waitUntil([&] { return !app.speech.recognizer->isListening(); }));
}

TEST_F(ChooseScreenTest, ComingBackBringsTheSelectedPassageIntoView) {
    openScripture();
    auto& screen = app->find<ChooseScreen>();
    // The id joins the book in two digits and the chapter in three: 19 for Psalms and 119 for its
    // chapter, as 01001 is Genesis 1. A chapter this far down is out of view, and its book is
    // still closed.
    app.state().selection().selectPericope({.id = u"chapter-19119"_s});
    // Leaves and re-enters the screen without going through the tabs. The selection alone is not
    // expected to scroll the list; coming back is.
    screen.setCurrent(false);
    screen.setCurrent(true);

    auto& list = app->find<PassageList>();
    EXPECT_TRUE(test::waitUntil([&] {
        // Looks at the row 4 pixels below the top edge, so the passage has to lead the list and
        // not merely be visible somewhere in it.
        return list.indexAt({list.width() / 2, 4}).data().toString() == u"Psalms 119:1–176";
    }));
}

TEST_F(ChooseScreenTest, APassageChosenByKeyboardTakesItToTheStartOfTheStageThatItOpens) {
    openScripture();
    app.addTake(test::makeChapterTake(u"rec_1"_s, 1, 1));
    app.addTake(test::makeChapterTake(u"rec_2"_s, 1, 2));
    // The chapters are looked up by their text in the model below, so their book has to be open
    // first.
    app->click(u"Genesis"_s);
    const auto chooseByKeyboard = [&](const QString& passage) {
        // Choosing a passage leads to the translate tab, so each round has to come back before it
        // can choose again.
        app.state().settings().setTabIndex(tabIndex::choose);
        auto& list = app->find<PassageList>();
        const QModelIndexList found = list.model()->match(
            list.model()->index(0, 0), Qt::DisplayRole, passage, 1, Qt::MatchExactly);
        // This returns from the lambda only. The check of the current tab after the call catches a
        // round in which nothing was chosen.
        ASSERT_FALSE(found.isEmpty());
        list.setFocus(Qt::OtherFocusReason);
        list.setCurrentIndex(found.first());
        // Leaving the list and coming back with Tab makes this a focus that arrived by keyboard,
        // which setFocus with OtherFocusReason does not. The assertion below makes sure the round
        // trip ends on the list again.
        app->press(Qt::Key_Backtab);
        app->press(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), &list);
        app->press(Qt::Key_Return);
        app->settle();
    };
    // The second time, the stage still shows the takes of the first passage as it opens.
    for (const QString& passage : {u"Genesis 1:1–31"_s, u"Genesis 2:1–25"_s}) {
        chooseByKeyboard(passage);
        ASSERT_EQ(app.state().settings().currentTabIndex(), tabIndex::translate);
        // The first stop in the stage's own focus order is the one expected, so the test need not
        // name a control and still holds if the stage gets another first one.
        EXPECT_EQ(QApplication::focusWidget(), focusStops(app->find<TranslateScreen>()).value(0))
            << passage.toStdString();
    }
}

TEST_F(ChooseScreenTest, TheKeyboardGoesBackToTheBookOnceARangeIsAddedRemovedOrItsBookCleared) {
    openScripture();
    app->click(u"Mine"_s);
    app->click(u"Add passage"_s);
    // Fills in John 3, then moves to the button and presses it by keyboard. The button may vanish
    // or be disabled by its own press, which would leave the keyboard nowhere if the form did not
    // move it.
    const auto press = [&](const QString& button) {
        app->fill(app->find(u"Book"_s), u"Joh"_s);
        app->click(u"John"_s);
        app->fill(app->find(u"Chapter"_s), u"3"_s);
        app->find(button).setFocus(Qt::TabFocusReason);
        app->press(Qt::Key_Space);
    };
    // The order matters. Add range creates the range John 3:1–36, a whole chapter since no verses
    // are given; clearing empties only the book being entered; Remove then takes away the range of
    // the first round, so none is left at the end.
    for (const QString& button : {u"Add range"_s, app.l10n().clearSearch(), u"Remove"_s}) {
        press(button);
        QWidget& book = app->find(u"Book"_s);
        // The focus may sit on the control named Book or on an editor inside it, and both count as
        // being back at the book.
        EXPECT_TRUE(&book == QApplication::focusWidget() ||
                    book.isAncestorOf(QApplication::focusWidget()))
            << button.toStdString();
    }
    EXPECT_FALSE(app->shows(u"John 3:1–36"_s));
}

TEST_F(ChooseScreenTest, EscapeClosesTheListOfBooksBeforeTheForm) {
    openScripture();
    app->click(u"Mine"_s);
    app->click(u"Add passage"_s);
    app->fill(app->find(u"Passage title"_s), u"Kept"_s);
    // Once with the keyboard still in the field and once after Down has moved it into the list,
    // because Escape reaches a different widget in each case.
    for (const bool fromTheList : {false, true}) {
        app->fill(app->find(u"Book"_s), u"Joh"_s);
        if (fromTheList) {
            app->press(Qt::Key_Down);
            // A reader hears which list the keyboard went into.
            EXPECT_EQ(QAccessible::queryAccessibleInterface(QApplication::focusWidget())
                          ->text(QAccessible::Name),
                      u"Book"_s);
        }
        // Typing Joh also suggests 1 John, which appears nowhere else on the form, so it tells
        // whether the list is open. In the same way the title Kept tells whether the form is.
        ASSERT_TRUE(app->shows(u"1 John"_s));
        app->press(Qt::Key_Escape);
        EXPECT_FALSE(app->shows(u"1 John"_s)) << fromTheList;
        EXPECT_TRUE(app->shows(u"Kept"_s)) << fromTheList;
    }
    // With no list left to close, the same key now closes the form.
    app->press(Qt::Key_Escape);
    EXPECT_TRUE(test::waitUntil([&] { return !app->shows(u"Passage title"_s); }));
}

TEST_F(ChooseScreenTest, TheKeyboardStaysOnTheOrganizeControlsAsTheModeChanges) {
    openScripture();
    addTwoCustomPassages();
    const auto focusIsOn = [&](const QString& name) {
        // The mode swaps one control for another and the focus follows later, so both the control
        // and the focus are looked up afresh at each try.
        return test::waitUntil([&] { return QApplication::focusWidget() == &app->find(name); });
    };
    // Organizing is left once by pressing Done with Space and once with Escape. Each round ends
    // where the next one starts, on Organize passages.
    for (const Qt::Key leave : {Qt::Key_Space, Qt::Key_Escape}) {
        app->find(u"Organize passages"_s).setFocus(Qt::TabFocusReason);
        app->press(Qt::Key_Space);
        EXPECT_TRUE(focusIsOn(u"Done"_s));
        app->press(leave);
        EXPECT_TRUE(focusIsOn(u"Organize passages"_s)) << leave;
    }
}

TEST(ChooseScreen, TheKeyboardNeverStopsOnAPassageOfMineUnderTheAddButton) {
    // One language for each reading direction, since a right-to-left layout can put the button
    // over the other end of the rows. The language is given when the application is made, so each
    // round builds its own and the fixture is not used.
    for (const QString& language : {u"en"_s, u"ar"_s}) {
        SCOPED_TRACE(language.toStdString());
        test::TestApp app({.language = language});
        app->resize(360, 560);
        const AppLocalizations& l10n = app.l10n();
        ASSERT_TRUE(app->waitFor(l10n.noCustomPassages()));
        // Enough passages to fill a window 560 high, so that rows reach the place of the button
        // and the list has to scroll.
        for (int passage = 1; passage <= 12; ++passage) {
            app->click(l10n.addPassage());
            app->fill(app->find(l10n.passageTitleLabel()), u"Story %1"_s.arg(passage));
            app->click(l10n.saveButton());
        }
        ASSERT_TRUE(app->waitFor(u"Story 12"_s));
        // Collects the rows that the button covers while the keyboard is on them. Comparing with
        // an empty list makes a failure print which rows they were.
        EXPECT_EQ(test::rowsUnderAsTheKeyboardGoesDown(app.driver(), app->find<PassageList>(),
                                                       app->find<FloatingActionButton>().button()),
                  QList<int>());
    }
}

TEST(ChooseScreen, AMessageRestsAboveTheAddButtonOfANarrowWindow) {
    test::TestApp app;
    app->resize(360, 560);
    ASSERT_TRUE(app->waitFor(app.l10n().noCustomPassages()));
    const QString text = u"Couldn't recognize this file."_s;
    app.context().ui.snackBars.show(text);
    ASSERT_TRUE(app->waitFor(text));
    app->settle();
    // The message and the button have different parents, so their rectangles can be compared only
    // once both are in coordinates of the window.
    const auto inWindow = [](const QWidget& widget) {
        return QRect(widget.mapTo(widget.window(), QPoint()), widget.size());
    };
    const QRect add = inWindow(app->find<FloatingActionButton>());
    // A button without an area would have no meaningful top edge to compare with below.
    ASSERT_TRUE(add.isValid());
    // QRect::bottom() is the last row of pixels inside: a bar at 400 with height 48 ends at 447,
    // so it still passes when it touches a button that starts at 448.
    EXPECT_LT(inWindow(*app.context().ui.snackBars.view()).bottom(), add.top());
}

TEST_F(ChooseScreenTest, AReaderHearsWhichPassageEachHandleMoves) {
    openScripture();
    addTwoCustomPassages();
    app->click(u"Organize passages"_s);
    app->settle();
    QStringList heard;
    // A handle's name says what it does and is the same on each row, so the description is what
    // tells the passages apart. The comparison below also fixes their number and order.
    for (DragHandle* handle : app.window().findChildren<DragHandle*>()) {
        heard.append(QAccessible::queryAccessibleInterface(handle)->text(QAccessible::Description));
    }
    EXPECT_EQ(heard, QStringList({u"First"_s, u"Second"_s}));

    // The rows outlive a change of language, and their handles follow it.
    app.state().settings().setUiLanguage(u"es"_s);
    // The expected name comes straight from the Spanish texts, and it must differ from the English
    // one, or the wait below would be over before anything had changed.
    const QString organize = l10nForUiLanguage(u"es"_s).organizePassages();
    ASSERT_NE(organize, u"Organize passages"_s);
    EXPECT_TRUE(test::waitUntil([&] {
        const QList<DragHandle*> handles = app.window().findChildren<DragHandle*>();
        return std::ranges::all_of(handles, [&](DragHandle* handle) {
            return QAccessible::queryAccessibleInterface(handle)->text(QAccessible::Name) ==
                   organize;
        });
    }));
}

TEST_F(ChooseScreenTest, OpeningABookBringsItsChaptersIntoViewAndMovesNothingThatShows) {
    openScripture();
    auto& list = app->find<PassageList>();
    QScrollBar& bar = *list.verticalScrollBar();
    // Finds a row by its exact text. A row that is not in the model gives an empty rectangle,
    // which shows treats as not visible.
    const auto rectOf = [&list](const QString& name) {
        const QModelIndexList found = list.model()->match(
            list.model()->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly);
        return found.isEmpty() ? QRect() : list.rowRect(found.first());
    };
    const auto shows = [&](const QString& name) {
        const QRect rect = rectOf(name);
        // The whole row has to be in view. Its bottom is its last pixel, so in a viewport 400 high
        // it may be 399 at most.
        return rect.isValid() && rect.top() >= 0 && rect.bottom() < list.viewport()->height();
    };
    const auto openAtTheBottom = [&](const QString& book) {
        // Scrolls until the book is the last row that fits. With its last pixel at 899 in a
        // viewport 400 high, the bar moves by 899 + 1 - 400 = 500, which puts that pixel at 399.
        // All chapters then start out below the edge.
        bar.setValue(bar.value() + rectOf(book).bottom() + 1 - list.viewport()->height());
        ASSERT_TRUE(shows(book));
        app->click(*list.viewport(), rectOf(book).center());
    };

    // A short book comes up just far enough for its last chapter.
    openAtTheBottom(u"Ruth"_s);
    // Ruth has 4 chapters, which fit together with their header. The list may scroll only until
    // the last one touches the lower edge; going further would move rows that need not move.
    EXPECT_TRUE(test::waitUntil(
        [&] { return rectOf(u"Ruth 4:1–22"_s).bottom() + 1 == list.viewport()->height(); }));
    EXPECT_TRUE(shows(u"Ruth"_s));

    // A long one rises to the top, with as many chapters as fit.
    openAtTheBottom(u"Psalms"_s);
    // The 150 chapters of Psalms cannot fit, so scrolling stops when the header reaches the top,
    // where one more step would hide the book just opened.
    EXPECT_TRUE(test::waitUntil([&] { return rectOf(u"Psalms"_s).top() == 0; }));
    EXPECT_TRUE(shows(u"Psalms 3:1–8"_s));

    // A book at the top already shows its first chapters.
    bar.setValue(0);
    app->click(u"Genesis"_s);
    ASSERT_TRUE(app->waitFor(u"Genesis 1:1–31"_s));
    // An unwanted scroll could come after the rows do, so everything is left to finish before the
    // bar is said not to have moved.
    app->settle();
    EXPECT_EQ(bar.value(), 0);
}

TEST_F(ChooseScreenTest, AnotherLanguageShowsTheListFromItsFirstBook) {
    openScripture();
    app->click(u"Genesis"_s);
    auto& list = app->find<PassageList>();
    const auto topRow = [&list] { return list.indexAt({list.width() / 2, 4}).data().toString(); };
    list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum() / 2);
    // Makes sure the list really starts from elsewhere; otherwise the expectation below would hold
    // without any scrolling.
    ASSERT_NE(topRow(), u"Genesis"_s);

    app.state().settings().setUiLanguage(u"es"_s);
    EXPECT_TRUE(test::waitUntil([&] { return topRow() == u"Génesis"; })) << topRow().toStdString();
}

// The takes of a passage of the team's own are grouped under the label of own passages, in the
// language shown.
TEST_F(ChooseScreenTest, TheProjectsOwnPassagesAreGroupedUnderALabelInTheLanguageShown) {
    openScripture();
    addTwoCustomPassages();
    app->click(u"First"_s);
    ASSERT_TRUE(
        test::waitUntil([&] { return app.state().selection().selectedPericope().has_value(); }));
    const QString projectId = app.state().projects().activeProject()->id;
    TranslationRecording own =
        test::makeTake(u"rec_own"_s, app.state().selection().selectedPericope()->id, projectId);
    // A take with a reference belongs under its book. Without one it can be grouped only under the
    // label for own passages.
    own.indexReference.clear();
    app.addTake(own);

    app.state().settings().setUiLanguage(u"fr"_s);
    // From here on the controls are found by their French names, as app.l10n() follows the
    // language just set.
    app->click(app.l10n().navChoose());
    app->click(app.l10n().divisionProject());
    const QString label = app.l10n().customPassageBookLabel();
    // Were the French label the same as the English one, a header that kept its old language would
    // pass unnoticed.
    ASSERT_NE(label, u"Custom"_s);
    const auto headers = [&] {
        QStringList names;
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&app->find<ListView>());
        for (int index = 0; index < list->childCount(); ++index) {
            // Headers are told from passages by being expandable, which passages are not.
            if (list->child(index)->state().expandable) {
                names.append(list->child(index)->text(QAccessible::Name));
            }
        }
        return names;
    };
    EXPECT_TRUE(test::waitUntil([&] { return headers() == QStringList{label}; }))
        << headers().join(u", "_s).toStdString();
}

TEST_F(ChooseScreenTest, ATextBadgeOpensThatText) {
    openScripture();
    addTakeWithText();
    app->click(u"Recent"_s);
    QString opened;
    // The request is caught at the moment of the change, since the stage that opens the text may
    // have taken it by the time the test looks.
    QObject::connect(&app.state(), &OrvelAppState::changed, &app->find<ChooseScreen>(), [&] {
        if (const auto& request = app.navigator().pendingVerseText()) {
            opened = request->section;
        }
    });
    tapZone(0, PassageZone::backTranslation);
    EXPECT_EQ(opened, u"back_translation"_s);
    EXPECT_EQ(app.state().selection().selectedPericope().value().indexReference,
              take().indexReference);
}

// A reader hears which division's passages a list holds; on a book's header, whether the book is
// open, and opens it as a tap does.
TEST_F(ChooseScreenTest, AReaderHearsWhichPassagesAListHoldsAndWhetherABookIsOpen) {
    openScripture();
    // Held through the whole test while the divisions change, so it is this same object that has
    // to report the new name each time.
    QAccessibleInterface& list = *QAccessible::queryAccessibleInterface(&app->find<ListView>());
    // The segment shows a short form; a reader hears the word.
    EXPECT_EQ(list.text(QAccessible::Name), app.l10n().chapterLabel());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&app->find(app.l10n().divisionChapter()))
                  ->text(QAccessible::Name),
              app.l10n().chapterLabel());
    EXPECT_EQ(test::groupNameOf(app->find(app.l10n().divisionChapter())), app.l10n().navChoose());
    app->click(app.l10n().divisionMine());
    ASSERT_TRUE(
        test::waitUntil([&] { return list.text(QAccessible::Name) == app.l10n().divisionMine(); }));
    app->click(app.l10n().divisionChapter());
    // Finds any row by the name a reader hears, passages as well as headers, and gives null when
    // there is none.
    const auto header = [&list](const QString& book) -> QAccessibleInterface* {
        for (int index = 0; index < list.childCount(); ++index) {
            if (list.child(index)->text(QAccessible::Name) == book) {
                return list.child(index);
            }
        }
        return nullptr;
    };
    QAccessibleInterface* genesis = header(u"Genesis"_s);
    ASSERT_TRUE(genesis);
    EXPECT_TRUE(genesis->state().expandable);
    EXPECT_TRUE(genesis->state().collapsed);
    EXPECT_EQ(genesis->actionInterface()->actionNames(),
              QStringList{QAccessibleActionInterface::pressAction()})
        << "a header has no menu";
    // Does through the accessibility interface what a tap on the header does, so the chapters must
    // appear without any mouse event.
    genesis->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(app->waitFor(u"Genesis 1:1–31"_s));
    EXPECT_EQ(header(u"Genesis"_s), genesis) << "the header stays what the reader holds";
    EXPECT_TRUE(genesis->state().expanded);
    EXPECT_FALSE(genesis->state().collapsed);
    const QAccessibleInterface* chapter = header(u"Genesis 1:1–31"_s);
    ASSERT_TRUE(chapter);
    EXPECT_FALSE(chapter->state().expandable) << "a passage neither opens nor closes";
}

// A reader on a row hears what its badges show: how many takes it has and which texts, and on a
// book's header how many of its passages have takes.
TEST_F(ChooseScreenTest, AScreenReaderHearsWhatARowsBadgesShow) {
    openScripture();
    addTakeWithText();
    const auto descriptionOf = [this](const QString& name) {
        // Stays empty until a row of that name is found, which keeps a missing row apart from one
        // whose description is empty. The latter is a valid answer, expected below for Genesis 2.
        std::optional<QString> told;
        const bool found = test::waitUntil([&] {
            QAccessibleInterface* list =
                QAccessible::queryAccessibleInterface(&app->find<ListView>());
            for (int index = 0; index < list->childCount(); ++index) {
                if (QAccessibleInterface* row = list->child(index);
                    row->text(QAccessible::Name) == name) {
                    told = row->text(QAccessible::Description);
                }
            }
            return told.has_value();
        });
        // A missing row comes back as a readable text, so the comparison that fails names the row
        // that was not there.
        return found ? *told : u"no row "_s + name;
    };
    const AppLocalizations& l10n = app.l10n();
    const QString told = l10n.recordingCount(1) + u", "_s + l10n.backTranslationLabel();
    // Genesis has 50 chapters and one take was added; Exodus has 40 and none. The headers count
    // passages with takes, not the takes themselves.
    EXPECT_EQ(descriptionOf(u"Genesis"_s), u"1 of 50 passages recorded"_s);
    EXPECT_EQ(descriptionOf(u"Exodus"_s), u"0 of 40 passages recorded"_s);
    app->click(u"Genesis"_s);
    EXPECT_EQ(descriptionOf(u"Genesis 1:1–31"_s), told);
    EXPECT_EQ(descriptionOf(u"Genesis 2:1–25"_s), QString()) << "nothing recorded";
    // A row of the work done also says how far its takes have come.
    app->click(u"Recent"_s);
    const QString recent = descriptionOf(u"Genesis 1:1–31"_s);
    EXPECT_TRUE(recent.startsWith(localizedStatusLabel(l10n, RecordingStatus::draft) + u", "_s))
        << recent.toStdString();
    EXPECT_TRUE(recent.endsWith(u", "_s + l10n.backTranslationLabel())) << recent.toStdString();
}

TEST_F(ChooseScreenTest, CorrectingAReferenceOffersItsTextsBeforeRemovingThem) {
    openScripture();
    addTakeWithText();
    app->click(u"Project"_s);
    app->click(u"Genesis"_s);

    submitChapter(u"2"_s);
    app->click(u"Copy text"_s);
    // Each verse gives its number on a line of its own, followed by a line for each text with its
    // kind in front.
    EXPECT_EQ(app.desktop.clipboard, u"1\nBack Translation: At first"_s);
    app->click(u"Cancel"_s);
    // Cancelling after the copy must leave the take as it was, with its one marked verse.
    EXPECT_EQ(take().verseMarkers.size(), 1);

    submitChapter(u"2"_s);
    ASSERT_TRUE(app->waitFor(u"Copy text"_s));
    // It says so only once the change would outlive the application.
    app.profile.disk().setStalled(true);
    app->click(u"Update"_s);
    EXPECT_TRUE(app->waitFor(u"Genesis 2:1–25"_s));
    // Only once the commit is known to be held does the missing message mean anything. Before that
    // it could merely be late.
    ASSERT_TRUE(test::waitUntil([&] { return app.profile.disk().isHoldingCommit(); }));
    EXPECT_EQ(app.snackBarText(), QString());
    app.profile.disk().setStalled(false);
    EXPECT_TRUE(test::waitUntil([&] { return app.snackBarText() == u"Reference updated"_s; }));
    EXPECT_TRUE(take().verseMarkers.isEmpty());

    // Row 0 is the header of Genesis, so row 1 is the passage, which now has its new reference.
    tapZone(1, PassageZone::actions);
    app->click(u"Edit name"_s);
    // A name pasted from elsewhere is kept on one line.
    app->fill(app->find(u"Passage title"_s), u" The"_s);
    // The field already holds a space and The. With the pasted text that makes a line break in the
    // middle and blanks at both ends; the break becomes a space and the ends are trimmed, leaving
    // The garden.
    QGuiApplication::clipboard()->setText(u"\ngarden\t"_s);
    app->press(Qt::Key_V, Qt::ControlModifier);
    app->press(Qt::Key_Return);
    EXPECT_TRUE(app->waitFor(u"Genesis 2:1–25 · The garden"_s));
    EXPECT_EQ(take().label, u"The garden"_s);
}

} // namespace
} // namespace orvel
