/*
 * Checks how the host of snack bars queues them, reports their end, hands the keyboard over and
 * back, speaks to a screen reader and finds a place clear of other things on screen. Bars given to
 * show() take turns behind the current one, which view() and currentText() describe, and leave by
 * their action, their time, hideCurrent(), clear() or the loss of their owner. Tests that need a
 * bar to stay use SnackBar::untilDismissed, so that no clock ends it. Placement is compared in
 * window coordinates, once the window has settled or the bar has been waited for.
 */
#include "support/ui/stepped_animation_timer.h"
#include "support/ui/test_window.h"
#include "utils/literals.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/state_view.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/input/focus_order.h"
#include "views/kit/overlays/sheet.h"
#include "views/kit/theme/motion.h"

#include <QAccessible>
#include <QApplication>

#include <memory>

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(SnackBar, QueuesAboveSheetsAndReportsHowEachEnded) {
    test::TestWindow w;
    QList<SnackBarEnd> ends;
    const auto note = [&ends](SnackBarEnd end) { ends.append(end); };
    bool undone = false;
    SnackBarHost& bars = w.ui().snackBars;
    QStringList shown;
    // Recorded by signal, because a bar of one millisecond can come and go between two looks at
    // the host.
    QObject::connect(&bars, &SnackBarHost::currentChanged, &bars,
                     [&] { shown.append(bars.currentText()); });
    bars.show({.text = u"Removed"_s,
               .actionLabel = u"Undo"_s,
               .onAction = [&] { undone = true; },
               .duration = SnackBar::untilDismissed,
               .onEnd = note});
    bars.show({.text = u"Brief"_s, .duration = std::chrono::milliseconds(1), .onEnd = note});
    bars.show({.text = u"Stays"_s, .duration = SnackBar::untilDismissed, .onEnd = note});
    // Still waiting when clear() runs, so it is never current, yet its onEnd reports Dismissed as
    // well: four bars, four ends.
    bars.show({.text = u"Never seen"_s, .onEnd = note});
    // Opened after the bars were queued, and Tab still has to reach the action of the bar above
    // it.
    w.ui().sheets.open();

    w.press(Qt::Key_Tab);
    w.press(Qt::Key_Return);
    EXPECT_TRUE(undone);
    ASSERT_TRUE(w.waitFor(u"Stays"_s));
    bars.clear();
    EXPECT_EQ(ends, (QList{SnackBarEnd::Action, SnackBarEnd::TimedOut, SnackBarEnd::Dismissed,
                           SnackBarEnd::Dismissed}));
    EXPECT_EQ(w.snackBarText(), QString());
    EXPECT_EQ(shown, (QStringList{u"Removed"_s, u"Brief"_s, u"Stays"_s, QString()}))
        << "each bar is told as it shows, however briefly, and so is the end of the last";
}

TEST(SnackBar, ABarThatWaitsToBeDismissedGoesWithTheScreenThatOwnsIt) {
    test::TestWindow w;
    SnackBarHost& bars = w.ui().snackBars;
    auto showing = std::make_unique<QObject>();
    auto waiting = std::make_unique<QObject>();
    auto timed = std::make_unique<QObject>();
    bool ended = false;
    bars.show({.text = u"The folder is at /data"_s,
               .duration = SnackBar::untilDismissed,
               .hasCloseIcon = true,
               .owner = showing.get(),
               .onEnd = [&ended](SnackBarEnd) { ended = true; }});
    bars.show({.text = u"Also about a closed screen"_s,
               .duration = SnackBar::untilDismissed,
               .owner = waiting.get()});
    bars.show({.text = u"Removed"_s, .actionLabel = u"Undo"_s, .owner = timed.get()});
    bars.show({.text = u"Saved"_s});

    // The waiting bar is dropped before its turn, and the showing one is taken down with its
    // owner, so the third becomes current. The onEnd of a bar whose owner is gone is not called.
    waiting.reset();
    showing.reset();
    EXPECT_EQ(bars.currentText(), u"Removed"_s);
    EXPECT_FALSE(ended);
    // A bar with a time of its own shows it out, only without the action that is gone.
    timed.reset();
    EXPECT_EQ(bars.currentText(), u"Removed"_s);
    bars.hideCurrent();
    EXPECT_EQ(bars.currentText(), u"Saved"_s);
}

TEST(SnackBar, AMessageShowingOrWaitingIsNotQueuedAgain) {
    test::TestWindow w;
    SnackBarHost& bars = w.ui().snackBars;
    const SnackBar failed{.text = u"Import failed"_s, .isError = true};
    const SnackBar undo{.text = u"Discarded"_s, .actionLabel = u"Undo"_s, .onAction = [] {}};
    // A hundred equal failures leave one bar, since the message is already showing.
    for (int file = 0; file < 100; ++file) {
        bars.show(failed);
    }
    bars.show({.text = u"Import failed"_s});
    bars.show(undo);
    bars.show(undo);
    // Queued although the same message is still showing, because others have been queued after
    // that one.
    bars.show(failed);
    QStringList shown;
    while (!bars.currentText().isEmpty()) {
        shown.append(bars.currentText());
        // By now the failure added last stands at the end of the queue, so this repeat is dropped
        // and the list below has five entries, not six.
        if (shown.size() == 1) {
            bars.show(failed);
        }
        bars.hideCurrent();
    }
    EXPECT_EQ(shown, (QStringList{u"Import failed"_s, u"Import failed"_s, u"Discarded"_s,
                                  u"Discarded"_s, u"Import failed"_s}))
        << "the plain one differs in colour, each action is its own, and a failure after them is "
           "another";

    bars.show(failed);
    EXPECT_EQ(bars.currentText(), u"Import failed"_s) << "once gone, it shows again";
}

TEST(SnackBar, AMessageThatComesAgainAfterAnotherShowsAgain) {
    test::TestWindow w;
    SnackBarHost& bars = w.ui().snackBars;
    // Only the fourth is dropped, as it repeats the one right before it. The third has to show, or
    // the user would be left with "Not saved".
    for (const QString& text : {u"Saved"_s, u"Not saved"_s, u"Saved"_s, u"Saved"_s}) {
        bars.show(text);
    }
    QStringList shown;
    while (!bars.currentText().isEmpty()) {
        shown.append(bars.currentText());
        bars.hideCurrent();
    }
    EXPECT_EQ(shown, (QStringList{u"Saved"_s, u"Not saved"_s, u"Saved"_s}))
        << "the last word is that it was saved";
}

TEST(SnackBar, AnActionGivenTheKeyboardGivesItBackWhenItsBarEnds) {
    test::TestWindow w;
    auto* first = new Button({.text = u"First"_s});
    auto* second = new Button({.text = u"Second"_s});
    w.show(boxed(row({first, second})));
    // The focus starts on the second button, so that a wrong return to the first one in the row
    // would be noticed.
    second->setFocus(Qt::TabFocusReason);
    SnackBarHost& bars = w.ui().snackBars;
    bars.show({.text = u"Saved"_s, .duration = SnackBar::untilDismissed});
    EXPECT_FALSE(bars.focusAction());
    bars.clear();

    bars.show({.text = u"Discarded"_s,
               .actionLabel = u"Undo"_s,
               .onAction = [] {},
               .duration = std::chrono::milliseconds(50)});
    ASSERT_TRUE(bars.focusAction());
    EXPECT_EQ(QApplication::focusWidget(), &w.find(u"Undo"_s));
    // No call dismisses this bar: once its 50 milliseconds are over the host has no view, and the
    // focus goes back to where focusAction() took it from.
    EXPECT_TRUE(test::waitUntil([&] { return bars.view() == nullptr; }));
    EXPECT_EQ(QApplication::focusWidget(), second);
}

/// An offer that ends by itself and asks for the keyboard for its action, "Add".
SnackBar keyboardOffer() {
    // The tests that show this offer do not wait ten seconds, so its time does not run out while
    // they check the focus.
    return {.text = u"Add section markers?"_s,
            .actionLabel = u"Add"_s,
            .onAction = [] {},
            .duration = std::chrono::seconds(10),
            .focusesAction = true};
}

TEST(SnackBar, AnOfferThatEndsByItselfHandsItsActionTheKeyboardOnlyWhileTheKeyboardSteers) {
    test::TestWindow w;
    auto* first = new Button({.text = u"First"_s});
    auto* second = new Button({.text = u"Second"_s});
    w.show(boxed(row({first, second})));
    SnackBarHost& bars = w.ui().snackBars;
    const SnackBar offer = keyboardOffer();

    // The click makes the pointer the last thing used. What holds the focus after it is read, not
    // assumed, and the offer has to leave it there.
    w.click(*second);
    QWidget* const clicked = QApplication::focusWidget();
    bars.show(offer);
    EXPECT_EQ(QApplication::focusWidget(), clicked) << "a pointer user keeps the keyboard's place";
    EXPECT_NE(clicked, &w.find(u"Add"_s));
    bars.clear();

    second->setFocus();
    // Unlike the click above, a key press marks the user as steering by keyboard, so now the offer
    // may take the focus. The widget that Tab lands on is the one to return to at the end.
    w.press(Qt::Key_Tab);
    QWidget* const steered = QApplication::focusWidget();
    ASSERT_NE(steered, nullptr);
    // Put in front so that the offer has to wait: the focus may move only when hideCurrent()
    // brings the offer's turn.
    bars.show({.text = u"Saved"_s, .duration = SnackBar::untilDismissed});
    bars.show(offer);
    EXPECT_EQ(QApplication::focusWidget(), steered) << "not before the offer shows";
    bars.hideCurrent();
    EXPECT_EQ(QApplication::focusWidget(), &w.find(u"Add"_s));
    bars.hideCurrent();
    EXPECT_EQ(QApplication::focusWidget(), steered);
}

TEST(SnackBar, AnOfferLeavesTheKeyboardWithOneWhoTypesOrWorksInASheet) {
    test::TestWindow w;
    auto* field = new TextField({.label = u"Note"_s});
    auto* button = new Button({.text = u"Play"_s});
    w.show(boxed(row({field, button})));
    SnackBarHost& bars = w.ui().snackBars;
    const SnackBar offer = keyboardOffer();

    button->setFocus();
    // Goes back from the button into the text field. The keyboard is steering here too, so it is
    // the field that holds the offer back.
    w.press(Qt::Key_Backtab);
    QWidget* const typing = QApplication::focusWidget();
    ASSERT_TRUE(field->isAncestorOf(typing));
    bars.show(offer);
    EXPECT_EQ(QApplication::focusWidget(), typing) << "a space typed next would take the offer";
    bars.clear();

    Sheet& sheet = w.ui().sheets.open();
    auto* inSheet = sheet.add<Button>({.text = u"Keep"_s});
    w.settle();
    focusStop(*inSheet, Qt::TabFocusReason);
    // Keeps the keyboard steering while the focus is in the sheet, so it is the sheet that holds
    // the offer back and not the use of a pointer.
    w.press(Qt::Key_Down);
    QWidget* const working = QApplication::focusWidget();
    ASSERT_TRUE(sheet.isAncestorOf(working));
    bars.show(offer);
    EXPECT_EQ(QApplication::focusWidget(), working);
    EXPECT_NE(working, &w.find(u"Add"_s));
}

TEST(SnackBar, IsAnAlertThatAScreenReaderSpeaks) {
    test::TestWindow w;
    w.ui().snackBars.show({.text = u"Saved"_s, .duration = SnackBar::untilDismissed});
    ASSERT_TRUE(w.waitFor(u"Saved"_s));
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(w.ui().snackBars.view());
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->role(), QAccessible::AlertMessage);
    EXPECT_EQ(bar->text(QAccessible::Name), u"Saved"_s);
    // Spoken once, by its name: the text it shows inside is no second item.
    const QAccessibleInterface* text =
        QAccessible::queryAccessibleInterface(w.ui().snackBars.view()->findChild<Label*>());
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->state().invisible);
}

TEST(SnackBar, IsSpokenWithoutTheMarksThatOrderItsWordsOnScreen) {
    test::TestWindow w;
    // U+2067 and U+2069 open and close a right-to-left isolate. They order the line on screen but
    // are not words, so the spoken name keeps the Arabic letters and the digits and loses only
    // these two.
    const QString shown = u"Saved \u2067\u0645\u0631\u0642\u0633\u2069 1:1"_s;
    w.ui().snackBars.show({.text = shown, .duration = SnackBar::untilDismissed});
    ASSERT_TRUE(test::waitUntil([&] { return w.ui().snackBars.view() != nullptr; }));
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(w.ui().snackBars.view());
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->text(QAccessible::Name), u"Saved \u0645\u0631\u0642\u0633 1:1"_s);
}

TEST(SnackBar, RisesAboveAFloorThatComesBack) {
    test::TestWindow w;
    auto& content = w.show(new QWidget);
    auto* floor = new QWidget(&content);
    floor->setGeometry(0, content.height() - 80, content.width(), 80);
    SnackBarHost& bars = w.ui().snackBars;
    // Registered before it is hidden: the host has to pass over a hidden floor and heed it again
    // once it shows.
    bars.keepAbove(floor);
    floor->hide();
    bars.show({.text = u"Saved"_s, .duration = SnackBar::untilDismissed});
    ASSERT_TRUE(w.waitFor(u"Saved"_s));
    // Gives the edge just under the bar's last row. Since y grows downwards, a bar clear of the
    // floor has a value no greater than the floor's top.
    const auto bottomOfBar = [&] {
        QWidget& view = *bars.view();
        return view.mapTo(view.window(), QPoint(0, view.height())).y();
    };
    const auto topOfFloor = [&] { return floor->mapTo(floor->window(), QPoint()).y(); };
    EXPECT_GT(bottomOfBar(), topOfFloor()) << "the floor is hidden, so the bar sits lower";

    floor->show();
    EXPECT_TRUE(test::waitUntil([&] { return bottomOfBar() <= topOfFloor(); }));
    // Moving the floor up by 100 checks that the bar follows its place too, not only whether it
    // shows.
    floor->move(0, floor->y() - 100);
    EXPECT_TRUE(test::waitUntil([&] { return bottomOfBar() <= topOfFloor(); }));
}

// A bar that waits to be closed would otherwise rest on the buttons at the foot of a sheet.
TEST(SnackBar, RestsAboveAnOpenSheetWhereItCoversNoneOfItsButtons) {
    test::TestWindow w;
    w.resize(360, 640);
    Sheet& sheet = w.ui().sheets.open({.title = u"Storage"_s});
    sheet.addPrimaryAction(u"Save"_s, [] {});
    w.settle();
    QWidget& save = w.find(u"Save"_s);
    SnackBarHost& bars = w.ui().snackBars;
    bars.show({.text = u"The folder could not be shown"_s,
               .duration = SnackBar::untilDismissed,
               .hasCloseIcon = true});
    ASSERT_TRUE(w.waitFor(u"The folder could not be shown"_s));
    const auto inWindow = [](const QWidget& widget) {
        return QRect(widget.mapTo(widget.window(), QPoint()), widget.size());
    };
    w.settle();
    const QRect bar = inWindow(*bars.view());
    EXPECT_FALSE(bar.intersects(inWindow(save)));
    EXPECT_FALSE(bar.intersects(inWindow(sheet.panel()))) << "it covers nothing of the sheet";
    // A bar pushed out of the window would cover nothing either, so its top must also lie inside.
    EXPECT_GE(bar.top(), 0);
}

// Gives a widget's rectangle in its window's coordinates, so that widgets with different parents
// can be compared.
QRect inWindow(const QWidget& widget) {
    return {widget.mapTo(widget.window(), QPoint()), widget.size()};
}

// The bar rests by the sheet on top, whose buttons show, and holds still while that one rises.
TEST(SnackBar, RestsAboveTheSheetOnTopAndHoldsStillAsItRises) {
    using namespace std::chrono_literals;
    test::SteppedAnimationTimer animations;
    test::TestWindow w;
    w.resize(360, 640);
    setMotionEnabled(w.window, true);
    const auto stepThrough = [&animations](std::chrono::milliseconds span) {
        ASSERT_TRUE(test::waitUntil([&] { return animations.isRunning(); }));
        // Qt takes an animation in at its next turn of the event loop.
        test::drainEvents();
        animations.step(span);
    };
    SnackBarHost& bars = w.ui().snackBars;
    bars.show({.text = u"Saved on this device"_s, .duration = SnackBar::untilDismissed});
    // Twice the entrance goes past its end, so the bar is at rest before the sheets open.
    stepThrough(motion::entrance * 2);
    // A tall sheet under it leaves no room above itself.
    w.ui().sheets.open({.title = u"Projects"_s, .fillsHeight = true});
    stepThrough(motion::entrance * 2);
    Sheet& upper = w.ui().sheets.open({.title = u"Rename"_s});
    upper.addPrimaryAction(u"Save"_s, [] {});
    // True once the panel has less than half its own height still to rise but has not arrived.
    // With a resting top of 400 and a height of 240, that means a top from 401 to 519.
    const auto midway = [&upper] {
        const int rest = upper.panelRestingPlace().y();
        return upper.isVisible() && upper.panel().y() > rest &&
               upper.panel().y() < rest + upper.panel().height() / 2;
    };
    // Small steps land inside that range, where a single large one might jump over it.
    ASSERT_TRUE(test::waitUntil([&] {
        animations.step(10ms);
        return midway();
    })) << "the sheet rises";
    // Taken while the sheet still moves and compared with the place after it has come to rest:
    // equal rectangles mean the bar was there before the sheet.
    const QRect rising = inWindow(*bars.view());
    animations.step(motion::entrance * 2);
    w.settle();
    const QRect bar = inWindow(*bars.view());
    EXPECT_EQ(bar, rising) << "it waits above the sheet, not riding on it";
    EXPECT_FALSE(bar.intersects(inWindow(upper.panel())));
    EXPECT_FALSE(bar.intersects(inWindow(w.find(u"Save"_s))));
    EXPECT_GE(bar.top(), 0);
}

// A dialog has its buttons at its foot, a sheet's title says what it is, and a warning at the top
// of the window matters: the bar rests at the foot of the window beside a dialog, and over a tall
// sheet under both the warning and the sheet's title.
TEST(SnackBar, RestsWhereItCoversNeitherAPanelsButtonsNorTheWarningsAtTheTop) {
    test::TestWindow w;
    w.resize(360, 560);
    auto& content = w.show(new QWidget);
    auto* warning = new QWidget(&content);
    warning->setGeometry(0, 0, content.width(), 44);
    warning->show();
    SnackBarHost& bars = w.ui().snackBars;
    bars.keepBelow(warning);
    const QString text = u"The project could not be saved"_s;
    // Shown before either panel opens, so the bar has to find a new place as the panels come and
    // go.
    bars.show({.text = text, .duration = SnackBar::untilDismissed});
    ASSERT_TRUE(w.waitFor(text));

    Sheet& dialog = w.ui().sheets.openDialog({.title = u"Delete?"_s, .message = u"Gone."_s});
    dialog.addPrimaryAction(u"Delete"_s, [] {});
    w.settle();
    QRect bar = inWindow(*bars.view());
    EXPECT_FALSE(bar.intersects(inWindow(dialog.panel())));
    EXPECT_GT(bar.top(), inWindow(dialog.panel()).bottom()) << "it keeps to the foot";
    dialog.dismiss();

    Sheet& tall = w.ui().sheets.open({.title = u"New project"_s, .fillsHeight = true});
    tall.addPrimaryAction(u"Create"_s, [] {});
    w.settle();
    const QRect title = inWindow(w.find(u"New project"_s));
    // Hidden, the warning no longer bounds the bar, whose limit becomes the top of the window. The
    // sheet's title and button have to stay uncovered both times.
    for (const bool warns : {true, false}) {
        warning->setVisible(warns);
        w.settle();
        bar = inWindow(*bars.view());
        EXPECT_GE(bar.top(), warns ? inWindow(*warning).bottom() : 0);
        EXPECT_GT(bar.top(), title.bottom()) << warns;
        EXPECT_FALSE(bar.intersects(inWindow(w.find(u"Create"_s)))) << warns;
    }
}

// In a window too low for a bar above a dialog, the bar rests under its title.
TEST(SnackBar, RestsUnderTheTitleOfADialogThatLeavesNoRoomAbove) {
    test::TestWindow w;
    w.resize(360, 560);
    w.show(new QWidget);
    SnackBarHost& bars = w.ui().snackBars;
    bars.show({.text = u"Saved on this device"_s, .duration = SnackBar::untilDismissed});
    // The repeated message makes the dialog so tall that less than 80 pixels stay above it. The
    // assertion below makes sure of that, as the bar would otherwise have room there and the test
    // would check another case.
    Sheet& dialog = w.ui().sheets.openDialog(
        {.title = u"Delete?"_s, .message = QString(u"Gone for good. "_s).repeated(60)});
    dialog.addPrimaryAction(u"Delete"_s, [] {});
    w.settle();
    ASSERT_LT(inWindow(dialog.panel()).top(), 80) << "the dialog fills the window";
    const QRect bar = inWindow(*bars.view());
    EXPECT_GT(bar.top(), inWindow(w.find(u"Delete?"_s)).bottom());
    EXPECT_FALSE(bar.intersects(inWindow(w.find(u"Delete"_s))));
}

// An empty state's words are what the screen has to say, and a bar is read and gone: in a low
// window the bar rests above the words, and by its floor wherever it covers none.
TEST(SnackBar, RestsClearOfTheWordsOfAnEmptyState) {
    test::TestWindow w;
    const QString title = u"No custom passages yet"_s;
    const QString message = u"Create your own passage selections"_s;
    auto* empty =
        new EmptyState({.icon = Icon::BookmarkAddOutlined, .title = title, .message = message});
    // As on a screen whose controls stand above the state and whose button floats at its foot.
    constexpr int buttonRoom = 96;
    // The button placed below takes up the last 72 pixels, 56 of its own and 16 under it, so a
    // room of 96 ends 24 above it.
    empty->setBottomRoom(buttonRoom);
    auto& content = w.show(boxed(column({gap(240), expanded(empty)})));
    auto* button = new QWidget(&content);
    SnackBarHost& bars = w.ui().snackBars;
    bars.keepAbove(button);
    const QString text = u"Imported 2 recordings into 2 passages."_s;
    bars.show({.text = text, .duration = SnackBar::untilDismissed});
    ASSERT_TRUE(w.waitFor(text));
    // After the gap of 240, the low window leaves at most 320 pixels for the state, so words,
    // button and bar compete for room; the high one has plenty.
    for (const int height : {560, 1000}) {
        w.resize(360, height);
        // No layout places the button, so it is moved by hand for each height, before the window
        // settles and the bar is measured.
        button->setGeometry(288, height - 72, 56, 56);
        button->show();
        w.settle();
        const QRect bar = inWindow(*bars.view());
        EXPECT_FALSE(bar.intersects(inWindow(w.find(title)))) << height;
        EXPECT_FALSE(bar.intersects(inWindow(w.find(message)))) << height;
        EXPECT_FALSE(bar.intersects(inWindow(*button))) << height;
        EXPECT_GE(bar.top(), 0) << height;
    }
    // QRect::bottom() is the last row inside the rectangle, so 13 less than the button's top
    // leaves 12 rows free. The window still has its last height of 1000: with the button's top at
    // 928, the bar ends at 915 and rows 916 to 927 stay empty.
    EXPECT_EQ(inWindow(*bars.view()).bottom(), inWindow(*button).top() - 13)
        << "with room, it keeps to its floor";
}

} // namespace
} // namespace orvel
