/*
 * Drives the translate tab in a test window and checks how its list of takes behaves: cards made
 * over several turns, swipes, scrolling, keyboard focus and the overlays above an empty passage.
 * Tests put takes into the app's state and then look at the widgets the window built from them.
 * Cards arrive over several turns of the event loop, so a growing count is polled with waitUntil,
 * and settle comes before reading a result that has to stay as it is. Swipes are sent as separate
 * mouse steps measured from one start point, so the distance in pixels decides the outcome.
 */
#include "translate_tab_fixture.h"

#include "app/main_window.h"
#include "screens/translate/take_card.h"
#include "screens/translate/take_list_view.h"
#include "services/translate/take_list.h"

#include "support/audio/sound.h"
#include "support/ui/stepped_animation_timer.h"
#include "support/waiting.h"
#include "views/kit/controls/busy_overlay.h"
#include "views/kit/controls/progress.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/lists/keyed_column.h"
#include "views/kit/lists/listing_tail.h"
#include "views/kit/theme/motion.h"

#include <QApplication>
#include <QPointer>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

TEST_F(TranslateTab, APassageWithManyTakesGetsItsCardsOverSeveralTurns) {
    // The takes belong to the passage that makePericope() gives by default. Adding them while
    // another passage is chosen leaves the window without cards, so the count below starts from
    // zero.
    app.state().selection().selectPericope(test::makePericope(u"passage-2"_s, u"43003019"_s));
    for (int number = 1; number <= 4; ++number) {
        app.addTake(test::makeTake(u"take-%1"_s.arg(number)));
    }
    app->settle();
    const auto cards = [this] { return app.window().findChildren<TakeCard*>(); };
    ASSERT_TRUE(cards().isEmpty());

    // Opening the passage builds one card at once and leaves the window free for the rest.
    app.state().selection().selectPericope(test::makePericope());
    // No wait may stand between choosing the passage and this count: once the event loop runs
    // again, further cards can be there.
    ASSERT_EQ(cards().size(), 1);
    // A QPointer turns null when its widget is deleted, so the comparisons below fail if the first
    // card was thrown away and built again.
    const QPointer<TakeCard> first = cards().front();
    ASSERT_TRUE(test::waitUntil([&] { return cards().size() == 4; }));
    EXPECT_EQ(app->all<TakeCard>().front(), first);

    // A take that comes later adds its card beside those that stand.
    app.addTake(test::makeTake(u"take-5"_s));
    ASSERT_TRUE(test::waitUntil([&] { return cards().size() == 5; }));
    EXPECT_EQ(app->all<TakeCard>().front(), first);
}

TEST_F(TranslateTab, ALongListOfTakesMakesCardsAsTheyComeIntoViewAndAllForANewOne) {
    // Three takes more than one turn lists, so three stay without a card until the list is
    // scrolled.
    const int count = rowsListedPerTurn + 3;
    for (int number = 1; number <= count; ++number) {
        app.addTake(test::makeTake(u"take-%1"_s.arg(number)));
    }
    const auto cards = [this] { return app.window().findChildren<TakeCard*>().size(); };
    ASSERT_TRUE(test::waitUntil([&] { return cards() == rowsListedPerTurn; }));
    // Reaching the number is not enough. The second count, after settling, shows that the list
    // stops there while nobody scrolls.
    app->settle();
    EXPECT_EQ(cards(), rowsListedPerTurn);

    // A new take is the last, and the list glides down to it past every card.
    app.addTake(test::makeTake(u"take-new"_s));
    app->find<TakeListView>().scrollToEnd();
    // The end is reached with rowsListedPerTurn + 4 cards: the three held back and the new one.
    EXPECT_TRUE(test::waitUntil([&] { return cards() == count + 1; }));
}

// Shift+Tab from below a long list comes to the cards not made yet first: it goes on to the last
// take, though their cards come one turn at a time, and not to whichever card was made first.
TEST_F(TranslateTab, ShiftTabIntoALongListOfTakesGoesOnToTheLastTake) {
    const int count = rowsListedPerTurn + 3;
    for (int number = 1; number <= count; ++number) {
        app.addTake(test::makeTake(u"take-%1"_s.arg(number)));
    }
    const auto cards = [this] { return app.window().findChildren<TakeCard*>(); };
    ASSERT_TRUE(test::waitUntil([&] { return cards().size() == rowsListedPerTurn; }));
    app->settle();
    // The list needs a name of its own because tail is an iterator into it and is used further
    // down.
    const QList<QWidget*> widgets = app.window().findChildren<QWidget*>();
    const auto tail = std::ranges::find_if(
        widgets, [](QWidget* widget) { return dynamic_cast<ListingTail*>(widget) != nullptr; });
    ASSERT_NE(tail, widgets.end());

    (*tail)->setFocus(Qt::BacktabFocusReason);
    ASSERT_TRUE(test::waitUntil([&] { return cards().size() == count; }));
    app->settle();
    const QList<TakeCard*> made = cards();
    // findChildren gives no promise about the order on screen, so the last card is the one with
    // the greatest y. That comparison holds for cards that share a parent, as y is relative to it.
    const TakeCard* last = *std::ranges::max_element(made, {}, &QWidget::y);
    EXPECT_TRUE(last->isAncestorOf(QApplication::focusWidget()));
}

TEST_F(TranslateTab, TakesThatComeAndGoWhileTheCardsAreOnTheirWayEndInTheListsOrder) {
    app.state().selection().selectPericope(test::makePericope(u"passage-2"_s, u"43003019"_s));
    for (int number = 1; number <= 5; ++number) {
        app.addTake(test::makeTake(u"take-%1"_s.arg(number)));
    }
    app->settle();
    // Nothing settles between choosing the passage and the three changes after it, so they arrive
    // while cards are still being made. Of takes 1 to 6, an early one and a late one go, which
    // leaves 1, 3, 4 and 6.
    app.state().selection().selectPericope(test::makePericope());
    app.addTake(test::makeTake(u"take-6"_s));
    app.state().takes().removeRecording(u"take-2"_s);
    app.state().takes().removeRecording(u"take-5"_s);

    const auto& rows = *app->find<TakeListView>().findChild<KeyedColumn*>();
    // A row's key is its take's id behind "take_", or behind "deleted_" for a deleted take, so
    // take-6 becomes take_take-6. The list is worked out anew at each poll, from the same entries
    // the view is expected to show.
    const auto expected = [this] {
        QStringList keys;
        for (const TakeListEntry& entry : takeListEntries(app.state(), app.l10n())) {
            keys.append((entry.take.isDeleted() ? u"deleted_"_s : u"take_"_s) + entry.take.id);
        }
        return keys;
    };
    ASSERT_TRUE(test::waitUntil([&] { return rows.keys() == expected(); }))
        << rows.keys().join(u' ').toStdString() << " | " << expected().join(u' ').toStdString();
    // Equal lists could both lack the new take or both keep a removed one, so these two checks
    // name the ids outright.
    EXPECT_TRUE(rows.keys().contains(u"take_take-6"_s));
    EXPECT_FALSE(rows.keys().contains(u"take_take-2"_s));
}

// The overlay of an import dims a passage without takes, and its ring leaves the hint readable.
TEST_F(TranslateTab, TheRingOfAnImportLeavesTheHintOfAnEmptyPassageInView) {
    for (const QSize size : {QSize(1100, 760), QSize(360, 640)}) {
        app->resize(size.width(), size.height());
        auto& list = app->find<TakeListView>();
        QWidget& hint = app->find(app.l10n().tapMicToRecord());
        list.setBusy(true);
        app->settle();
        auto* ring = list.findChild<BusyOverlay*>()->findChild<ProgressRing*>();
        // Ring and hint have different parents. Their rectangles can be compared once both are
        // mapped into the list's coordinates.
        const QRect ringArea(ring->mapTo(&list, QPoint()), ring->size());
        const QRect hintArea(hint.mapTo(&list, QPoint()), hint.size());
        EXPECT_TRUE(ring->isVisible()) << size.width();
        EXPECT_FALSE(ringArea.intersects(hintArea)) << size.width();
        // The overlay is taken away before the next size, so the second round starts from an idle
        // list as the first did.
        list.setBusy(false);
    }
}

// A message in a low, narrow window rises above the hint of an empty passage rather than lying on
// its words.
TEST_F(TranslateTab, AMessageLeavesTheHintOfAnEmptyPassageReadable) {
    app->resize(360, 520);
    QWidget& hint = app->find(app.l10n().tapMicToRecord());
    const QString text =
        u"Couldn't recognize this file. Choose an audio or video file and try again."_s;
    app.context().ui.snackBars.show(text);
    ASSERT_TRUE(app->waitFor(text));
    app->settle();
    const auto inWindow = [](const QWidget& widget) {
        return QRect(widget.mapTo(widget.window(), QPoint()), widget.size());
    };
    // A hidden hint would make the overlap check below prove nothing.
    ASSERT_TRUE(hint.isVisible());
    EXPECT_FALSE(inWindow(*app.context().ui.snackBars.view()).intersects(inWindow(hint)));
}

TEST_F(TranslateTab, OnlyAFullSwipeSendsATakeToRefine) {
    addTake();
    QWidget& card = app->find<TakeCard>();
    QWidget& play = app->find(u"Play"_s);
    const QPoint start = play.mapTo(&card, play.rect().center());
    // A drag of 63 pixels is one short of a full swipe, so nothing is sent.
    app->drag(card, start, start + QPoint(63, 0));
    EXPECT_FALSE(takes().focus().refineRecording());

    // The pointer reaches 64 pixels and returns to its start before the release, yet the take is
    // sent: the distance reached counts, not the place of the release. Press and release both lie
    // on Play, so the empty list of player calls shows that a swipe is not also taken as a click.
    app->mouseDown(card, start);
    app->mouseMove(card, start + QPoint(64, 0));
    app->mouseMove(card, start);
    app->mouseUp();
    EXPECT_TRUE(takes().focus().refineRecording());
    EXPECT_TRUE(app.audio.player()->calls().isEmpty());
}

// A right click on the way opens the take's menu, over which the swipe must not move on to Refine.
TEST_F(TranslateTab, ARightClickDuringASwipeOpensTheMenuAndSendsNothing) {
    addTake();
    QWidget& card = app->find<TakeCard>();
    QWidget& play = app->find(u"Play"_s);
    const QPoint start = play.mapTo(&card, play.rect().center());

    app->mouseDown(card, start);
    // At 70 pixels the swipe is past the 64 that send a take, so without the right click the
    // release would send it.
    app->mouseMove(card, start + QPoint(70, 0));
    app->rightClick(card, start + QPoint(70, 0));
    ASSERT_TRUE(app->waitFor(app.l10n().editName()));
    app->mouseUp();
    EXPECT_FALSE(takes().focus().refineRecording());
    EXPECT_EQ(app.state().settings().currentTabIndex(), tabIndex::translate);
    EXPECT_TRUE(app->shows(app.l10n().editName()));
}

TEST_F(TranslateTab, ASwipedCardMovesOnlyTowardsItsMarkAndNoFurtherThanPastIt) {
    addTake();
    QWidget& card = app->find<TakeCard>();
    QWidget& play = app->find(u"Play"_s);
    const QPoint start = play.mapTo(&card, play.rect().center());
    // Play moves with the card's content, so the distance of its centre from where it began is the
    // shift, 0 at rest.
    const auto shift = [&] { return play.mapTo(&card, play.rect().center()).x() - start.x(); };

    app->mouseDown(card, start);
    app->mouseMove(card, start - QPoint(50, 0));
    EXPECT_EQ(shift(), 0);
    app->mouseUp();

    // The shift follows the pointer within 0 to 80: 40 gives 40, 300 is held at 80, and 300 to the
    // left gives 0. The take is still sent at the end, because the pointer had passed 64 on its
    // way.
    app->mouseDown(card, start);
    app->mouseMove(card, start + QPoint(40, 0));
    EXPECT_EQ(shift(), 40);
    app->mouseMove(card, start + QPoint(300, 0));
    EXPECT_EQ(shift(), 80);
    app->mouseMove(card, start - QPoint(300, 0));
    EXPECT_EQ(shift(), 0);
    app->mouseUp();
    EXPECT_TRUE(takes().focus().refineRecording());
}

TEST_F(TranslateTab, TheListGlidesDownToAnImportedTakeInThreeTenthsOfASecond) {
    for (int index = 0; index < 12; ++index) {
        app.addTake(test::makeTake(u"take-%1"_s.arg(index)));
    }
    app->settle();
    const QScrollBar& bar =
        *app->find<TakeListView>().findChild<ScrollColumn*>()->verticalScrollBar();
    ASSERT_EQ(bar.value(), 0);
    upload(u"Upload audio"_s, test::writeAudioFile(outside(u"one.wav"_s), test::tone(440, 1s)));
    // Held from here, the glide moves only as the test moves it.
    test::SteppedAnimationTimer animations;
    // Motion is turned on after the stepped timer is in place, so the glide that follows the
    // import runs on that timer.
    setMotionEnabled(app.window(), true);
    ASSERT_TRUE(says(u"Add section markers for this audio?"_s));
    app->settle();
    test::expectGlideToTheEnd(animations, bar, 300ms);
}

TEST_F(TranslateTab, TheListIsWhereItWasWhenTheRecorderCloses) {
    for (int index = 0; index < 12; ++index) {
        app.addTake(test::makeTake(u"take-%1"_s.arg(index)));
    }
    app->settle();
    QScrollBar& bar = *app->find<TakeListView>().findChild<ScrollColumn*>()->verticalScrollBar();
    // The recorder hides the app bar and the navigation, so the tab it leaves is taller.
    for (const int place : {bar.maximum(), bar.maximum() / 2}) {
        bar.setValue(place);
        app->click(app.l10n().newRecording());
        ASSERT_TRUE(app->waitFor(app.l10n().closeButton()));
        app->goBack();
        ASSERT_TRUE(app->waitFor(app.l10n().recordingNumber(1)));
        app->settle();
        EXPECT_EQ(bar.value(), place);
    }
}

TEST_F(TranslateTab, TheKeyboardNeverStopsOnAControlUnderTheFloatingButtons) {
    // In the narrowest window the floating buttons stand over the second card.
    app.window().resize(360, 560);
    for (const QString& id : {u"take-1"_s, u"take-2"_s, u"take-3"_s}) {
        TranslationRecording take = test::makeTake(id);
        take.verseMarkers = test::makeMarkers(2);
        take.verseMarkers[1].backTranslation = u"God did not send"_s;
        app.addTake(take);
    }
    app->settle();
    const QList<FloatingActionButton*> buttons = app->all<FloatingActionButton>();
    ASSERT_EQ(buttons.size(), 2);
    const auto onScreen = [](const QWidget& widget) {
        return QRect(widget.mapToGlobal(QPoint()), widget.size());
    };
    int inCards = 0;
    // The walk ends when focus reaches the first floating button. The limit of 60 steps ends it
    // when focus never gets there.
    for (int step = 0; step < 60 && !buttons.front()->isAncestorOf(QApplication::focusWidget());
         ++step) {
        app->press(Qt::Key_Tab);
        app->settle();
        const QWidget* focus = QApplication::focusWidget();
        if (!focus || !app->find<TakeListView>().findChild<ScrollColumn*>()->isAncestorOf(focus)) {
            continue;
        }
        ++inCards;
        // Button and control sit in different parts of the window, so they are compared in screen
        // coordinates.
        for (const FloatingActionButton* button : buttons) {
            EXPECT_FALSE(onScreen(button->button()).intersects(onScreen(*focus)))
                << focus->toolTip().toStdString() << " at stop " << step;
        }
    }
    // Without this the test would pass even if Tab skipped the cards altogether.
    EXPECT_GT(inCards, 30);
}

} // namespace
} // namespace orvel
