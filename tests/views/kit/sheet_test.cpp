/*
 * Opens sheets, dialogs and prompts in a test window and checks how they size themselves, take
 * input and end. The usual path is to open one through the window's sheets, take its result as a
 * task while it is still open, act by key, click or drag, and then await the task, which is empty
 * when the sheet was closed without an answer. The window is settled between a change and the
 * measuring of it, unless a test steps the animation itself or checks an immediate effect. The
 * page state of a paged sheet is driven directly, without a window.
 */
#include "support/ui/stepped_animation_timer.h"
#include "support/ui/test_window.h"
#include "support/waiting.h"
#include "utils/literals.h"
#include "views/kit/controls/button.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/overlays/dialogs.h"
#include "views/kit/overlays/immersive_sheet.h"
#include "views/kit/overlays/paged_sheet.h"
#include "views/kit/overlays/sheet.h"
#include "views/kit/overlays/sheet_dismiss_header.h"
#include "views/kit/theme/motion.h"

#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

TEST(Sheet, GivesItsResultAndOnlyTheTopOneCloses) {
    test::TestWindow w;
    Sheet& lower = w.ui().sheets.open({.title = u"Lower"_s});
    auto lowerResult = lower.result<int>();
    auto name = showTextPrompt(w.ui(), {.title = u"Name"_s});

    w.press(Qt::Key_Return);
    EXPECT_TRUE(w.shows(u"Name"_s)) << "a blank name cannot be confirmed";
    // The newline in the typed text serves as Return: it confirms the prompt and is not part of
    // the name that comes back.
    w.type(u"Mark é\n"_s);
    EXPECT_EQ(test::await(std::move(name)), u"Mark é"_s);

    EXPECT_TRUE(w.shows(u"Lower"_s));
    // One step back closes the remaining sheet and is used up by it, so the pages beneath stay at
    // home.
    w.goBack();
    EXPECT_EQ(test::await(std::move(lowerResult)), std::nullopt);
    EXPECT_TRUE(w.ui().pages.isAtHome());
}

// The lower of two stacked sheets takes no drag, and its handle would stand just above the other's.
TEST(Sheet, OnlyTheSheetOnTopShowsItsHandle) {
    test::TestWindow w;
    w.resize(360, 640);
    Sheet& lower = w.ui().sheets.open({.title = u"Projects"_s});
    w.settle();
    auto& handle = *lower.findChild<SheetDismissHeader*>();
    // The handle is drawn in the middle of the header, on what is otherwise the panel's colour.
    const auto showsHandle = [&handle] {
        // Comparing two pixels keeps the check free of the theme's colours. The second lies 60
        // pixels left of the middle, and a handle reaching that far would make both alike and read
        // as none.
        const QImage drawn = handle.grab().toImage();
        const QPoint middle(drawn.width() / 2, drawn.height() / 2);
        return drawn.pixel(middle) != drawn.pixel(middle - QPoint(60, 0));
    };
    EXPECT_TRUE(showsHandle());
    Sheet& upper = w.ui().sheets.open({.title = u"Rename"_s});
    w.settle();
    EXPECT_FALSE(showsHandle());
    EXPECT_TRUE(upper.findChild<SheetDismissHeader*>()->isVisible());
    upper.dismiss();
    w.settle();
    EXPECT_TRUE(showsHandle()) << "uncovered, it can be dragged again";
}

TEST(Sheet, EveryWayOfClosingCanBeVetoed) {
    test::TestWindow w;
    Sheet& sheet = w.ui().sheets.open({.title = u"Editor"_s});
    int requests = 0;
    // With a handler set, a request to close only calls it. This one counts and never dismisses,
    // so the sheet stays open through the five attempts below.
    sheet.onCloseRequest([&requests] { ++requests; });
    w.settle();

    w.goBack();
    w.press(Qt::Key_Left, Qt::AltModifier);
    QTest::mouseClick(w.window.windowHandle(), Qt::BackButton);
    // The sheet widget reaches beyond its panel, so a point near its corner is a click beside the
    // panel.
    w.click(sheet, QPoint(5, 5));
    w.drag(*sheet.dismissHeader(), {100, 10}, {100, 70});
    EXPECT_EQ(requests, 5);
    EXPECT_TRUE(sheet.isOpen());
    EXPECT_TRUE(w.window.close()) << "a sheet must not hold up quitting";
}

TEST(Sheet, HugsShortContentAndKeepsItsActionsInViewUnderLongContent) {
    test::TestWindow w;
    w.resize(360, 560);
    Sheet& sheet = w.ui().sheets.open();
    sheet.addPrimaryAction(u"Done"_s, [&sheet] { sheet.finish(true); });
    auto result = sheet.result<bool>();
    w.settle();
    EXPECT_GT(sheet.panel().y(), 400);

    sheet.add<Label>({.text = u"word "_s.repeated(600)});
    w.settle();
    EXPECT_EQ(sheet.panel().y(), 560 - qRound(560 * SheetOptions().maxHeight));
    w.click(u"Done"_s);
    EXPECT_EQ(test::await(std::move(result)), true);
}

TEST(Sheet, EndsRowsThatScrollAboveTheBottomOfTheWindow) {
    test::TestWindow w;
    w.resize(1100, 785);
    Sheet& sheet = w.ui().sheets.open({.heights = SheetHeights{}});
    auto* words = sheet.add<Label>({.text = u"word"_s});
    w.settle();
    const auto rowsEnd = [&] {
        const ScrollColumn& rows = *sheet.scroller();
        return rows.mapTo(&sheet, QPoint(0, rows.height())).y();
    };
    EXPECT_GE(rowsEnd(), sheet.height() - 1) << "rows that all show reach the window's edge";

    // Without actions below them, rows cut at the window's edge would seem to end there.
    words->setText(u"word "_s.repeated(3000));
    w.settle();
    EXPECT_LE(rowsEnd(), sheet.height() - 16);
    // A duration of zero jumps there without an animation. The gap has to remain even at the end
    // of the rows, so it cannot come from the rows' own length.
    sheet.scroller()->scrollToEnd(0ms);
    w.settle();
    EXPECT_LE(rowsEnd(), sheet.height() - 16);
}

TEST(Sheet, TakesNoPressUntilItHasRisen) {
    // Declared before the window, so it is destroyed after it. The rise moves on only by step(),
    // which lets the test stop it half way.
    test::SteppedAnimationTimer animations;
    test::TestWindow w;
    setMotionEnabled(w.window, true);
    int taps = 0;
    Sheet& sheet = w.ui().sheets.open();
    auto& send = *sheet.add<Button>({.text = u"Send"_s, .onTap = [&taps] { ++taps; }});
    // Makes the panel tall enough that the button at its top is already inside the window half way
    // through the rise.
    sheet.add(gap(300));
    const auto restingTop = [&] { return sheet.height() - sheet.shownHeight(); };
    ASSERT_TRUE(test::waitUntil([&] { return animations.isRunning(); }));
    // Qt takes an animation in at its next turn of the event loop.
    test::drainEvents();

    // Held half way up, with the button already under the pointer.
    animations.step(motion::entrance / 2);
    // The press goes to the window at this point, not straight to the button, as a real one would.
    // The assertions hold the test to its case: the button is in sight and the panel has not
    // arrived.
    const QPoint sendCentre = send.mapTo(&w.window, send.rect().center());
    ASSERT_TRUE(send.isVisible() && w.window.rect().contains(sendCentre));
    ASSERT_GT(sheet.panel().y(), restingTop());
    QTest::mouseClick(w.window.windowHandle(), Qt::LeftButton, {}, sendCentre);
    EXPECT_EQ(taps, 0) << "the button was still moving under the pointer";
    EXPECT_TRUE(sheet.isVisible()) << "a press on the rising sheet is no press beside it";

    animations.step(motion::entrance);
    ASSERT_EQ(sheet.panel().y(), restingTop());
    w.click(send);
    EXPECT_EQ(taps, 1);
}

TEST(Sheet, ADialogWithoutTitleShowsAllOfItsContent) {
    test::TestWindow w;
    for (const QSize size : {QSize(1100, 760), QSize(360, 560)}) {
        w.resize(size.width(), size.height());
        Sheet& dialog = w.ui().sheets.openDialog(
            {.message = u"Already imported to this device as \"A project with a long name\"."_s});
        dialog.addAction(u"Continue"_s, [&dialog] { dialog.dismiss(); });
        w.settle();
        const QWidget& message = w.find(u"Already imported to this device as \"A project with a "
                                        "long name\"."_s);
        EXPECT_GE(message.mapTo(&dialog.panel(), QPoint()).y(), 24) << size.width();
        // The next round shows the same words, so this dialog has to be gone before find() looks
        // for them again.
        dialog.dismiss();
        w.settle();
    }
}

TEST(Sheet, DragsBetweenItsHeightsAndClosesOnlyBelowTheLeast) {
    test::TestWindow w;
    w.resize(400, 1000);
    Sheet& sheet = w.ui().sheets.open({.heights = SheetHeights{}});
    sheet.add<Label>({.text = u"Short"_s});
    auto result = sheet.result<bool>();
    w.settle();
    EXPECT_EQ(sheet.shownHeight(), 700) << "as tall as its opening part, not its content";
    EXPECT_EQ(sheet.panel().y(), 300);

    SheetDismissHeader& handle = *sheet.dismissHeader();
    // In a window 1000 high, shares read as pixels. Pulling up by 600 from 700 would make 1300, so
    // the sheet stops at 900; the next drag, down by 200, lands exactly on 700.
    w.drag(handle, {200, 10}, {200, -590});
    w.settle();
    EXPECT_EQ(sheet.shownHeight(), 900) << "grows no further than its most";
    w.drag(handle, {200, 10}, {200, 210});
    w.settle();
    EXPECT_EQ(sheet.shownHeight(), 700);
    EXPECT_TRUE(sheet.isOpen());

    sheet.setLeastHeight(0.62);
    w.drag(handle, {200, 10}, {200, 90});
    w.settle();
    EXPECT_EQ(sheet.shownHeight(), 620) << "shrinks no further than its least";
    EXPECT_TRUE(sheet.isOpen()) << "stopping at the least part does not close it";
    sheet.setLeastHeight(0.7);
    EXPECT_EQ(sheet.shownHeight(), 700) << "a sheet below a new least grows to it";

    // The same pull of 80 that came to rest at 620 before now goes below the least of 700, so it
    // closes the sheet.
    w.drag(handle, {200, 10}, {200, 90});
    EXPECT_EQ(test::await(std::move(result)), std::nullopt) << "pulled below its least, it closes";
}

// A right click is no tap: it leaves a sheet that a tap on the handle would close.
TEST(Sheet, ClosesByItsHandleOnlyForTheLeftButton) {
    test::TestWindow w;
    w.resize(400, 1000);
    Sheet& sheet = w.ui().sheets.open({.heights = SheetHeights{}, .hasCloseButton = true});
    sheet.add<Label>({.text = u"Short"_s});
    auto result = sheet.result<bool>();
    w.settle();
    SheetDismissHeader& handle = *sheet.dismissHeader();
    // The handle is drawn in the middle of the header's top 32 pixels.
    const QPoint middle(handle.width() / 2, 16);

    // If the right click did close the sheet, the reference could outlive it. The guarded pointer
    // would turn null, and the assertion ends the test before the sheet is read.
    const QPointer<Sheet> shown = &sheet;
    w.rightClick(handle, middle);
    w.settle();
    ASSERT_TRUE(shown && shown->isOpen());
    EXPECT_EQ(sheet.shownHeight(), 700);

    w.click(handle, middle);
    EXPECT_EQ(test::await(std::move(result)), std::nullopt);
}

TEST(Sheet, OpensTallEnoughForContentThatMustShowWholeAndThenGoesWhereItIsDragged) {
    test::TestWindow w;
    w.resize(360, 560);
    // Half of 560 is 280, too little for the content of 300 added below, so opensToContent has to
    // raise the opening height. The most it may take is 0.9 of 560, which is 504.
    Sheet& sheet = w.ui().sheets.open(
        {.heights =
             SheetHeights{.opening = 0.5, .least = 0.4, .most = 0.9, .opensToContent = true}});
    auto* code = new QWidget;
    code->setFixedSize(220, 300);
    sheet.add(code);
    w.settle();
    EXPECT_GT(sheet.shownHeight(), 280);
    // The visible region leaves out what a parent clips, so it spans the whole rectangle only when
    // no edge is cut.
    EXPECT_EQ(code->visibleRegion().boundingRect(), code->rect()) << "opened with it cut";

    code->setFixedHeight(900);
    w.settle();
    EXPECT_EQ(sheet.shownHeight(), 504) << "grows no further than its most";

    code->setFixedHeight(300);
    w.settle();
    // Pulls down by 56. Even from 280 that leaves 224, which is the least of 0.4, so the drag
    // resizes the sheet without closing it.
    w.drag(*sheet.dismissHeader(), {100, 10}, {100, 66});
    w.settle();
    const int dragged = sheet.shownHeight();
    EXPECT_LT(dragged, 504);
    code->setFixedHeight(320);
    w.settle();
    EXPECT_EQ(sheet.shownHeight(), dragged) << "dragged, it stays where it was left";
    EXPECT_TRUE(sheet.isOpen());
}

TEST(ImmersiveSheet, ItsCloseButtonMinimizesIt) {
    test::TestWindow w;
    auto closed = showImmersiveSheet(w.ui(), colors::primary, new Label({.text = u"Step"_s}));
    w.settle();
    EXPECT_FALSE(w.shows(w.l10n().closeButton()));

    w.click(w.l10n().minimizeStep());
    test::await(std::move(closed));
    EXPECT_FALSE(w.shows(u"Step"_s));
}

TEST(Sheet, CancelsItsWaiterWhenTheWindowGoes) {
    // Held by a pointer so that the window can be destroyed while the task lives on. The wait then
    // ends with Cancelled, which the code that asked cannot mistake for a no.
    auto w = std::make_unique<test::TestWindow>();
    auto answer = showDestructiveConfirm(w->ui(), u"Delete?"_s, {}, u"Delete"_s);
    w->settle();
    w.reset();
    EXPECT_THROW(test::await(std::move(answer)), Cancelled);
}

TEST(Sheet, AQuestionThatCanWaitWaitsUntilNoneShows) {
    test::TestWindow w;
    test::await(w.ui().sheets.untilNoneShows());

    Sheet& dialog = w.ui().sheets.openDialog({.title = u"Is this your work?"_s});
    Sheet& menu = w.ui().sheets.open({.title = u"More"_s});
    // Asked for while two sheets are stacked: closing the upper one is not enough, and the task
    // stays pending until the dialog under it has gone too.
    auto clear = w.ui().sheets.untilNoneShows();
    w.settle();
    menu.dismiss();
    w.settle();
    EXPECT_FALSE(clear.isReady()) << "the dialog still shows";
    dialog.dismiss();
    ASSERT_TRUE(test::waitUntil([&] { return clear.isReady(); }));

    // A window that goes ends the wait.
    auto w2 = std::make_unique<test::TestWindow>();
    w2->ui().sheets.openDialog({.title = u"Delete?"_s});
    auto left = w2->ui().sheets.untilNoneShows();
    w2->settle();
    w2.reset();
    EXPECT_THROW(test::await(std::move(left)), Cancelled);
}

TEST(PagedSheetState, StaysOnAPageThatCouldNotBeLeft) {
    Promise<> leaving;
    PagedSheetState pages([] { return 3; }, [&leaving] { return leaving.task(); });
    // There are three pages, so 9 is brought down to 2, as the index checked at the end shows.
    pages.initPageIndex(9);
    auto turn = pages.goToPage(1);
    EXPECT_FALSE(pages.canGoPrevious());
    // While the first turn waits to leave its page, this second one finishes without effect: the
    // index is still 2 after the first has failed.
    test::await(pages.goToPage(0));

    leaving.reject(std::runtime_error("not saved"));
    EXPECT_THROW(test::await(std::move(turn)), std::runtime_error);
    EXPECT_EQ(pages.pageIndex(), 2);
    EXPECT_TRUE(pages.canGoPrevious());
}

} // namespace
} // namespace orvel
