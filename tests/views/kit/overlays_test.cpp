/*
 * Drives the overlays of the kit as a user would, by keys, clicks and drags, and checks what
 * opens, what closes, where the focus goes and what a screen reader is told. All tests but the
 * last build a TestWindow, open layers through its ui() and let the event loop run with settle,
 * waitFor or waitUntil before they look. A layer that answers is read through a task: the task is
 * taken while the layer is open and awaited once an input has closed it. An empty answer stands
 * for a layer closed without a choice. The last test needs no window, since it works on the page
 * state alone.
 */
#include "support/ui/stepped_animation_timer.h"
#include "support/ui/test_window.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "views/kit/controls/accessibility.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/list_row.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/input/focus_order.h"
#include "views/kit/kit_window.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/overlays/action_sheet.h"
#include "views/kit/overlays/busy_dialog.h"
#include "views/kit/overlays/dialogs.h"
#include "views/kit/overlays/immersive_sheet.h"
#include "views/kit/overlays/layer_stack.h"
#include "views/kit/overlays/page.h"
#include "views/kit/overlays/paged_sheet.h"
#include "views/kit/overlays/sheet.h"
#include "views/kit/overlays/sheet_dismiss_header.h"
#include "views/kit/refresher.h"
#include "views/kit/theme/motion.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace orvel {

namespace {

// Two sheets are stacked so that each input can be seen to reach the upper one alone. The prompt
// is answered first, and the lower sheet must still be showing after that.
TEST(Sheet, GivesItsResultAndOnlyTheTopOneCloses) {
    test::TestWindow w;
    Sheet& lower = w.ui().sheets.open({.title = u"Lower"_s});
    auto lowerResult = lower.result<int>();
    auto name = showTextPrompt(w.ui(), {.title = u"Name"_s});

    // Return on an empty prompt must leave it open. The newline at the end of the typed text is
    // the second Return, which confirms, and it must not become part of the name.
    w.press(Qt::Key_Return);
    EXPECT_TRUE(w.shows(u"Name"_s)) << "a blank name cannot be confirmed";
    w.type(u"Mark é\n"_s);
    EXPECT_EQ(test::await(std::move(name)), u"Mark é"_s);

    EXPECT_TRUE(w.shows(u"Lower"_s));
    // With the prompt gone, going back closes the lower sheet. It was never finished with a value,
    // so its waiter gets nullopt.
    w.goBack();
    EXPECT_EQ(test::await(std::move(lowerResult)), std::nullopt);
    EXPECT_TRUE(w.ui().pages.isAtHome());
}

// A close request handler replaces the closing itself: this one only counts, so the sheet stays
// open however often it is asked.
TEST(Sheet, EveryWayOfClosingCanBeVetoed) {
    test::TestWindow w;
    Sheet& sheet = w.ui().sheets.open({.title = u"Editor"_s});
    int requests = 0;
    sheet.onCloseRequest([&requests] { ++requests; });
    w.settle();

    // Five ways follow, each of which must ask exactly once: Escape, Alt+Left, the mouse's back
    // button, a click beside the panel and a pull on the header. Their sum is checked, so a way
    // that asked twice could hide one that did not ask; keep that in mind when adding another.
    w.goBack();
    w.press(Qt::Key_Left, Qt::AltModifier);
    QTest::mouseClick(w.window.windowHandle(), Qt::BackButton);
    // The sheet's widget reaches beyond its panel, so a point near its top left corner lies beside
    // the panel and counts as a press outside.
    w.click(sheet, QPoint(5, 5));
    // A pull of 60 downwards on the header, from y 10 to y 70, is enough to ask for closing.
    w.drag(*sheet.dismissHeader(), {100, 10}, {100, 70});
    EXPECT_EQ(requests, 5);
    EXPECT_TRUE(sheet.isOpen());
    EXPECT_TRUE(w.window.close()) << "a sheet must not hold up quitting";
}

TEST(KitWindow, GoingBackByKeyboardShowsWhereTheFocusLandsAndAClickDoesNot) {
    const std::pair<const char*, std::function<void(test::TestWindow&)>> ways[] = {
        {"Escape", [](test::TestWindow& w) { w.goBack(); }},
        {"Alt+Left", [](test::TestWindow& w) { w.press(Qt::Key_Left, Qt::AltModifier); }},
    };
    // Each way gets a window of its own, because the attribute under test belongs to the window
    // and would carry over from one way to the next.
    for (const auto& [name, goBack] : ways) {
        SCOPED_TRACE(name);
        test::TestWindow w;
        Sheet& sheet = w.ui().sheets.open({.title = u"Sheet"_s});
        auto* button = new Button({.text = u"Go"_s});
        sheet.add(button);
        // The task is taken before going back, while the sheet is still there to give one.
        auto closed = sheet.result<int>();
        w.settle();
        w.click(*button);
        // Qt sets this attribute on a window once the focus is moved by keyboard. The click has to
        // leave it unset, or the check after going back would pass without proving anything.
        ASSERT_FALSE(w.window.testAttribute(Qt::WA_KeyboardFocusChange));
        goBack(w);
        EXPECT_EQ(test::await(std::move(closed)), std::nullopt);
        EXPECT_TRUE(w.window.testAttribute(Qt::WA_KeyboardFocusChange));
    }
}

// The same window attribute decides here whether the focus is shown. The field is clicked first,
// so each key starts from a focus that is not shown, and one key is pressed per window.
TEST(KitWindow, KeysThatMoveOrActShowTheFocusAndTypingDoesNot) {
    const struct {
        const char* name;
        std::function<void(const test::TestWindow&)> use;
        bool shows;
    } uses[] = {
        {"Enter", [](const test::TestWindow& w) { w.press(Qt::Key_Return); }, true},
        {"an arrow", [](const test::TestWindow& w) { w.press(Qt::Key_Down); }, true},
        {"End", [](const test::TestWindow& w) { w.press(Qt::Key_End); }, true},
        {"a letter", [](const test::TestWindow& w) { w.type(u"a"_s); }, false},
    };
    for (const auto& [name, use, shows] : uses) {
        SCOPED_TRACE(name);
        test::TestWindow w;
        auto* field = new TextField({});
        // The button under the field gives the arrow key another control in the column besides the
        // field that was clicked.
        w.show(boxed(column({field, new Button({.text = u"Go"_s})})));
        w.click(*field);
        ASSERT_FALSE(w.window.testAttribute(Qt::WA_KeyboardFocusChange));
        use(w);
        EXPECT_EQ(w.window.testAttribute(Qt::WA_KeyboardFocusChange), shows);
    }
}

// A control that has the focus by code, as a step's first button has, shows its ring at the first
// key that steers, though the key moves nothing, and hides it again at a click.
TEST(KitWindow, TheFocusedControlShowsItsRingAtAKeyThatSteersAndHidesItAtAClick) {
    test::TestWindow w;
    auto* button = new Button({.text = u"Go"_s});
    w.show(boxed(column({button})));
    // The click comes first so that the window is in its mouse state. The focus is then set by
    // code, with no keyboard reason, which must not bring out the ring by itself.
    w.click(*button);
    button->setFocus();
    w.settle();
    ASSERT_TRUE(button->hasFocus());
    // This picture of the focused button without its ring is the reference for both comparisons:
    // the key must change the picture, and the click must bring back exactly the same one. The
    // window settles before each grab so that no pending repaint is compared.
    const QImage clicked = button->grab().toImage();
    w.press(Qt::Key_Down);
    w.settle();
    EXPECT_NE(button->grab().toImage(), clicked);
    w.click(*button);
    w.settle();
    EXPECT_EQ(button->grab().toImage(), clicked);
}

TEST(BusyDialog, OnlyItsOwnerClosesItAndItsTextFollowsTheWork) {
    test::TestWindow w;
    BusyDialog busy = BusyDialog::open(w.ui(), {.message = u"Importing"_s, .name = u"busy"_s});
    // A cast to a reference throws if the named widget is not a Sheet, so the test stops here
    // rather than going on with a null pointer.
    auto& dialog = dynamic_cast<Sheet&>(w.find(u"busy"_s));
    // Escape, Alt+Left and a press beside the panel would each close or ask an ordinary sheet.
    // None of them may end the wait, since the work behind it is still running.
    w.goBack();
    w.press(Qt::Key_Left, Qt::AltModifier);
    w.click(dialog, QPoint(5, 5));
    EXPECT_TRUE(busy.isOpen());
    EXPECT_TRUE(w.shows(u"Importing"_s));

    busy.setMessage(u"Importing\n1 / 2"_s);
    EXPECT_TRUE(w.shows(u"Importing\n1 / 2"_s));

    // With another sheet on top, closing the busy dialog has to take out that one layer from below
    // and leave the upper one open.
    Sheet& above = w.ui().sheets.open({.title = u"Above"_s});
    busy.close();
    EXPECT_FALSE(busy.isOpen()) << "closed at once, though its widget goes a turn later";
    EXPECT_TRUE(w.waitForGone(u"busy"_s));
    EXPECT_TRUE(above.isOpen());
    // Work may report or finish after its dialog has closed, so both calls must be harmless then.
    // They have no expectation of their own: the test asks only that they return normally. A
    // BusyDialog that was never opened counts as closed.
    busy.setMessage(u"Late"_s);
    busy.close();
    EXPECT_FALSE(BusyDialog().isOpen());
}

TEST(Sheet, HugsShortContentAndKeepsItsActionsInViewUnderLongContent) {
    test::TestWindow w;
    // The height of 560 is what the expected positions below are worked out from.
    w.resize(360, 560);
    Sheet& sheet = w.ui().sheets.open();
    sheet.addPrimaryAction(u"Done"_s, [&sheet] { sheet.finish(true); });
    auto result = sheet.result<bool>();
    w.settle();
    // A panel top below 400 in a window 560 high means that the panel is less than 160 tall, so it
    // hugs its single action.
    EXPECT_GT(sheet.panel().y(), 400);

    sheet.add<Label>({.text = u"word "_s.repeated(600)});
    w.settle();
    // Six hundred words overflow the window, so the panel stops at its greatest share of the
    // height. The share is read from the default options, and the expectation follows if that
    // default changes.
    EXPECT_EQ(sheet.panel().y(), 560 - qRound(560 * SheetOptions().maxHeight));
    // The click works only if the action has stayed in view while the long text is cut off or
    // scrolled, and the task then gives the value that the action finished with.
    w.click(u"Done"_s);
    EXPECT_EQ(test::await(std::move(result)), true);
}

TEST(Sheet, TakesNoPressUntilItHasRisen) {
    // Declared before the window so that it is destroyed after it, and the window's animations
    // never outlive the timer that drives them. Time in animations moves only when the test calls
    // step.
    test::SteppedAnimationTimer animations;
    test::TestWindow w;
    setMotionEnabled(w.window, true);
    int taps = 0;
    Sheet& sheet = w.ui().sheets.open();
    auto& send = *sheet.add<Button>({.text = u"Send"_s, .onTap = [&taps] { ++taps; }});
    // The space under the button makes the sheet tall enough for the button to be inside the
    // window half way up, which the assertion before the press confirms.
    sheet.add(gap(300));
    // The panel's top once the entrance is over. While the sheet rises, the panel's y is greater
    // than this, since y grows downwards.
    const auto restingTop = [&] { return sheet.height() - sheet.shownHeight(); };
    ASSERT_TRUE(test::waitUntil([&] { return animations.isRunning(); }));
    // Qt takes an animation in at its next turn of the event loop.
    test::drainEvents();

    // Held half way up, with the button already under the pointer.
    animations.step(motion::entrance / 2);
    // The press goes straight to the window at the point where the button is at this instant, in
    // window coordinates, so it lands while the panel is held in mid rise.
    const QPoint sendCentre = send.mapTo(&w.window, send.rect().center());
    ASSERT_TRUE(send.isVisible() && w.window.rect().contains(sendCentre));
    ASSERT_GT(sheet.panel().y(), restingTop());
    QTest::mouseClick(w.window.windowHandle(), Qt::LeftButton, {}, sendCentre);
    EXPECT_EQ(taps, 0) << "the button was still moving under the pointer";
    EXPECT_TRUE(sheet.isVisible()) << "a press on the rising sheet is no press beside it";

    // A further step of the whole duration is enough to end the entrance however much of it was
    // left. The same button then takes a click, which shows that the first one was refused for its
    // timing and not for its place.
    animations.step(motion::entrance);
    ASSERT_EQ(sheet.panel().y(), restingTop());
    w.click(send);
    EXPECT_EQ(taps, 1);
}

// Without a title the message is the first thing in the panel, and it must still keep its distance
// from the top edge, in a wide window as well as in a narrow one.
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
        // Mapping the message's origin into the panel gives the distance between their tops, which
        // must be at least 24.
        EXPECT_GE(message.mapTo(&dialog.panel(), QPoint()).y(), 24) << size.width();
        // The window is used again for the next size with the same text, so this dialog has to be
        // gone before then, or the search for the message could find the old one.
        dialog.dismiss();
        w.settle();
    }
}

// Heights are shares of the window, and the window is 1000 high so that they read directly as
// pixels: 0.7 is 700, and the panel's top is then at 300.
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
    // This pulls up by 600, which would make 700 + 600 = 1300, and the sheet stops at 900. The
    // next drag goes down by 200 and brings it to 700 again.
    w.drag(handle, {200, 10}, {200, -590});
    w.settle();
    EXPECT_EQ(sheet.shownHeight(), 900) << "grows no further than its most";
    w.drag(handle, {200, 10}, {200, 210});
    w.settle();
    EXPECT_EQ(sheet.shownHeight(), 700);
    EXPECT_TRUE(sheet.isOpen());

    sheet.setLeastHeight(0.62);
    // Down by 80 from 700 is 620, exactly the new least share of 0.62, which is still allowed.
    w.drag(handle, {200, 10}, {200, 90});
    w.settle();
    EXPECT_EQ(sheet.shownHeight(), 620) << "shrinks no further than its least";
    EXPECT_TRUE(sheet.isOpen()) << "stopping at the least part does not close it";
    // Raising the least height acts at once: the sheet goes from 620 to 700 with no settling in
    // between.
    sheet.setLeastHeight(0.7);
    EXPECT_EQ(sheet.shownHeight(), 700) << "a sheet below a new least grows to it";

    // The same drag of 80 as before now aims at 620 under a least height of 700, so it closes the
    // sheet instead of shrinking it, and the waiter gets no value.
    w.drag(handle, {200, 10}, {200, 90});
    EXPECT_EQ(test::await(std::move(result)), std::nullopt) << "pulled below its least, it closes";
}

// This sheet offers minimizing in place of closing, so the usual close label must be absent. Its
// task carries no value and simply ends when the sheet goes.
TEST(ImmersiveSheet, ItsCloseButtonMinimizesIt) {
    test::TestWindow w;
    auto closed = showImmersiveSheet(w.ui(), colors::primary, new Label({.text = u"Step"_s}));
    w.settle();
    EXPECT_FALSE(w.shows(w.l10n().closeButton()));

    w.click(w.l10n().minimizeStep());
    test::await(std::move(closed));
    EXPECT_FALSE(w.shows(u"Step"_s));
}

TEST(Sheet, TrapsTheFocusInReadingOrderAndGivesItBack) {
    test::TestWindow w;
    auto& field = w.show(new TextField);
    w.click(field);
    // The second button is made before the first on purpose: the order of creation differs from
    // the order in the row, so the walk below passes only if Tab follows the layout.
    auto* second = new Button({.text = u"Second"_s});
    auto* first = new Button({.text = u"First"_s});
    w.ui().sheets.open().add(row({first, second}));

    // The third Tab must come round to the first button again and not leave the sheet for the
    // field under it.
    for (const QWidget* expected : {first, second, first}) {
        w.press(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected);
    }
    w.goBack();
    EXPECT_TRUE(field.hasFocus());
}

// Opened by keyboard, a sheet or menu hands the focus to its first control but for a text field,
// which takes it only when it asks to; opened by a click it keeps the focus itself. A control that
// it chose to start at has the focus either way.
TEST(Sheet, OpenedByKeyboardShowsTheFocusOnItsFirstControl) {
    // Each case names the text to wait for and the control that should have the focus after
    // opening by key and by click. An empty name means that no control has it, only the layer
    // itself or nothing.
    const struct {
        const char* name;
        std::function<void(const Ui&, QWidget&)> open;
        QString first;
        QString focusedByKeyboard;
        QString focusedByClick;
    } opens[] = {
        {"a sheet",
         [](const Ui& ui, QWidget&) {
             ui.sheets.open({.title = u"Sheet"_s})
                 .add(row({new Button({.text = u"First"_s}), new Button({.text = u"Second"_s})}));
         },
         u"First"_s,
         u"First"_s,
         {}},
        {"an action sheet",
         [](const Ui& ui, QWidget& opener) {
             launch(showActionSheet(ui, &opener, {{.label = u"Edit"_s}, {.label = u"Stages"_s}}));
         },
         u"Edit"_s,
         u"Edit"_s,
         {}},
        {"a sheet whose first control takes text",
         [](const Ui& ui, QWidget&) {
             ui.sheets.open().add(
                 column({new TextField({.label = u"Name"_s}), new Button({.text = u"After"_s})}));
         },
         u"After"_s,
         u"After"_s,
         {}},
        {"a sheet that starts at its second control",
         [](const Ui& ui, QWidget&) {
             auto* second = new Button({.text = u"Second"_s});
             ui.sheets.open().add(row({new Button({.text = u"First"_s}), second}));
             startFocusAt(*second);
         },
         u"Second"_s, u"Second"_s, u"Second"_s},
        {"a page, whose first stop is the way back, which it does not offer",
         [](const Ui& ui, QWidget&) {
             ui.pages.push(new Page(ui)).body().add(new Button({.text = u"Inside"_s}));
         },
         u"Inside"_s,
         {},
         {}},
    };
    // A focused Layer is reported as an empty name, because a layer that keeps the focus itself is
    // just what the cases with an empty name expect.
    const auto focusedName = [] {
        QWidget* widget = QApplication::focusWidget();
        return widget && !qobject_cast<Layer*>(widget)
                   ? QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name)
                   : QString();
    };
    for (const auto& [name, open, first, focusedByKeyboard, focusedByClick] : opens) {
        for (const bool byKeyboard : {true, false}) {
            SCOPED_TRACE(name);
            test::TestWindow w;
            Button* opener = nullptr;
            // The tap reads the opener by reference, so it sees the pointer assigned once the
            // button exists. The function is copied into the tap under its own name, which keeps
            // it independent of the loop's binding.
            opener = new Button({.text = u"Open"_s,
                                 .onTap = [&w, &opener, open = open] { open(w.ui(), *opener); }});
            w.show(boxed(column({opener})));
            if (byKeyboard) {
                opener->setFocus();
                w.press(Qt::Key_Return);
            } else {
                w.click(*opener);
            }
            // Waiting for the layer's own text first makes sure that the focus is read after the
            // opening and not while the opener still has it.
            ASSERT_TRUE(w.waitFor(first));
            w.settle();
            EXPECT_EQ(focusedName(), byKeyboard ? focusedByKeyboard : focusedByClick) << byKeyboard;
        }
    }
}

// A sheet's action may close it and open another as the screen under it makes its controls anew.
TEST(Sheet, KeepsTheFocusFromAControlMadeAnewUnderItAndGivesItToThatOneBack) {
    test::TestWindow w;
    auto& holder = w.show(new QWidget);
    auto* column = new QVBoxLayout(&holder);
    auto* first = new Button({.text = u"Go"_s});
    column->addWidget(first);
    w.settle();
    first->setFocus(Qt::TabFocusReason);
    Button* heir = nullptr;
    // As a change that the store reports once the closing sheet's action has run.
    QMetaObject::invokeMethod(
        &holder,
        [&] {
            rebuildKeepingFocus(holder, [&] {
                delete first;
                heir = new Button({.text = u"Go"_s});
                column->addWidget(heir);
            });
        },
        Qt::QueuedConnection);
    Sheet& sheet = w.ui().sheets.open({.title = u"Over"_s});
    sheet.add(new Button({.text = u"Inside"_s}));
    w.settle();
    // Either the sheet or something inside it may have the focus; what matters is that the new
    // button under it has not taken it.
    EXPECT_TRUE(sheet.isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == &sheet)
        << "the control under the sheet took the keyboard";

    // The button that had the focus before the sheet opened has been deleted, so the focus has to
    // go to its replacement.
    w.goBack();
    EXPECT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == heir; }));
}

// Enter presses what has the focus, so a dialog opens on its default and never on a destructive
// action; Escape cancels from there.
TEST(Sheet, ADialogOpensOnItsDefaultSoThatEnterAndEscapeAnswerIt) {
    // The focused text is what must have the focus when the dialog opens, before the key is
    // pressed; the answer is what the key must then give.
    struct Case {
        const char* name;
        ConfirmOptions options;
        Qt::Key key;
        QString focused;
        bool answer;
    };
    const Case cases[] = {
        {"Enter confirms",
         {.title = u"Send?"_s, .confirmLabel = u"Send"_s},
         Qt::Key_Return,
         u"Send"_s,
         true},
        {"Escape cancels",
         {.title = u"Send?"_s, .confirmLabel = u"Send"_s},
         Qt::Key_Escape,
         u"Send"_s,
         false},
        {"Enter cancels a deletion",
         {.title = u"Delete?"_s, .confirmLabel = u"Delete"_s, .isDestructive = true},
         Qt::Key_Return,
         u"Cancel"_s,
         false},
    };
    for (const Case& one : cases) {
        test::TestWindow w;
        auto answer = showConfirm(w.ui(), one.options);
        w.settle();
        // The focus must be on a Button and not on the dialog itself, or the text could not be
        // compared and Enter would have nothing to press.
        auto* focused = qobject_cast<Button*>(QApplication::focusWidget());
        ASSERT_TRUE(focused) << one.name;
        EXPECT_EQ(focused->text(), one.focused) << one.name;
        w.press(one.key);
        EXPECT_EQ(test::await(std::move(answer)), one.answer) << one.name;
    }
    // Without a default, on the first control.
    test::TestWindow w;
    Sheet& dialog = w.ui().sheets.openDialog({.title = u"Pick"_s});
    // The row finishes with an int, matching the type that the result is asked for.
    auto* first =
        dialog.add<ListRow>({.title = u"Team"_s, .onTap = [&dialog] { dialog.finish(1); }});
    auto picked = dialog.result<int>();
    w.settle();
    EXPECT_EQ(QApplication::focusWidget(), first);
    w.press(Qt::Key_Return);
    EXPECT_EQ(test::await(std::move(picked)), 1);
}

// A control remade under a layer that is about to show, or that closes before it shows, must
// still get the focus that was kept for it.
TEST(LayerStack, KeepsTheHeirNamedBeforeALayerShows) {
    // In the first round the sheet is shown before it is dismissed; in the second it is dismissed
    // before the event loop has had a turn to show it.
    for (const bool showsFirst : {true, false}) {
        test::TestWindow w;
        auto* stay = new Button({.text = u"Stay"_s});
        auto* heir = new Button({.text = u"Heir"_s});
        w.show(boxed(row({stay, heir})));
        stay->setFocus(Qt::TabFocusReason);
        Sheet& sheet = w.ui().sheets.open({.title = u"Over"_s});
        // The other button had the focus when the sheet opened, so giving it back there would be
        // the plain outcome. Naming an heir while covered must override that without moving the
        // focus yet.
        LayerStack::focusOrKeep(*heir, Qt::OtherFocusReason);
        EXPECT_FALSE(heir->hasFocus()) << "the keyboard stays in what covers it";
        if (showsFirst) {
            w.settle();
        }
        sheet.dismiss();
        EXPECT_TRUE(test::waitUntil([&] { return heir->hasFocus(); })) << showsFirst;
    }
}

TEST(Sheet, CancelsItsWaiterWhenTheWindowGoes) {
    // Held by pointer so that the window can be destroyed while the task lives on. The waiter must
    // then be woken with Cancelled, rather than wait for ever or take the loss for an answer of
    // no.
    auto w = std::make_unique<test::TestWindow>();
    auto answer = showDestructiveConfirm(w->ui(), u"Delete?"_s, {}, u"Delete"_s);
    w->settle();
    w.reset();
    EXPECT_THROW(test::await(std::move(answer)), Cancelled);
}

TEST(ActionSheet, SetsDestructiveRowsLastAndClosesBeforeActing) {
    test::TestWindow w;
    // Empty until the action of Remove runs. Comparing it with true at the end therefore fails
    // both if the action never ran and if it ran too early.
    std::optional<bool> closedFirst;
    showActionSheet(w.ui(), &w.window,
                    {{.label = u"Remove"_s,
                      .color = colors::error,
                      .action = [&] { closedFirst = w.ui().pages.isAtHome(); }},
                     {.label = u"Edit"_s,
                      .detail = u"Only the owner can edit it"_s,
                      .action = [] { FAIL(); },
                      .enabled = false}});
    // Remove is given first yet must stand below Edit, since its error colour marks it as
    // destructive.
    EXPECT_LT(w.find(u"Edit"_s).y(), w.find(u"Remove"_s).y());
    // A screen reader hears the detail that the row shows, here why it cannot be chosen.
    EXPECT_EQ(w.find(u"Edit"_s).accessibleDescription(), u"Only the owner can edit it"_s);
    // Choosing the disabled row must do nothing at all: its action would fail the test, and if the
    // sheet closed, the click on Remove would find no row.
    w.click(u"Edit"_s);
    w.click(u"Remove"_s);
    EXPECT_EQ(closedFirst, true);
}

// A sheet of actions and a menu are walked like a list, from where they open, and Home and End
// reach their ends.
TEST(ActionSheet, TheArrowsWalkItsRowsAndEnterChoosesOne) {
    for (const bool isMenu : {false, true}) {
        test::TestWindow w;
        auto& anchor = w.show(new Button({.text = u"More"_s}));
        QString chosen;
        // The disabled row without a detail is skipped by the walk, which goes from Edit directly
        // to Stages. Remove may be focused but must not act, so its action fails the test.
        const QList<SheetAction> actions{
            {.label = u"Edit"_s, .action = [&chosen] { chosen = u"Edit"_s; }},
            {.label = u"Hidden"_s, .enabled = false},
            {.label = u"Stages"_s, .action = [&chosen] { chosen = u"Stages"_s; }},
            {.label = u"Remove"_s, .color = colors::error, .action = [] { FAIL(); }}};
        if (isMenu) {
            showMenu(w.ui(), &anchor, actions);
        } else {
            launch(showActionSheet(w.ui(), &w.window, actions));
        }
        ASSERT_TRUE(w.waitFor(u"Stages"_s));
        w.settle();
        const auto focused = [] {
            QWidget* widget = QApplication::focusWidget();
            return widget ? QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name)
                          : QString();
        };
        // Never from where it opens straight to the destructive row at the end.
        // A number pad's arrows as well.
        const std::tuple<Qt::Key, Qt::KeyboardModifiers, QString> steps[] = {
            {Qt::Key_Up, {}, u"Edit"_s},
            {Qt::Key_Up, {}, u"Edit"_s},
            {Qt::Key_Down, Qt::KeypadModifier, u"Stages"_s},
            {Qt::Key_Down, {}, u"Remove"_s},
            {Qt::Key_Down, {}, u"Remove"_s},
            {Qt::Key_Home, {}, u"Edit"_s},
            {Qt::Key_End, {}, u"Remove"_s},
            {Qt::Key_Home, Qt::KeypadModifier, u"Edit"_s},
            {Qt::Key_End, Qt::KeypadModifier, u"Remove"_s},
            {Qt::Key_Up, Qt::KeypadModifier, u"Stages"_s}};
        // The repeated Up and Down check that the walk stops at either end and does not wrap
        // round. The last step goes up from Remove to Stages, so the Return after the loop has to
        // choose Stages.
        for (const auto& [key, modifiers, expected] : steps) {
            w.press(key, modifiers);
            EXPECT_EQ(focused(), expected) << isMenu;
        }
        w.press(Qt::Key_Return);
        EXPECT_EQ(chosen, u"Stages"_s) << isMenu;
    }
}

// The titled layers are checked first, then those named by their opener, and last those with
// neither a title nor an opener.
TEST(Layer, TellsAScreenReaderWhatOpensNamedByItsTitleOrElseByWhatOpenedIt) {
    test::TestWindow w;
    auto* more =
        new IconButton({.icon = Icon::MoreVert, .tooltip = u"More actions"_s, .onTap = [&w] {
                            launch(showActionSheet(w.ui(), &w.window, {{.label = u"Export"_s}}));
                        }});
    const SheetAction copy{.label = u"Copy"_s, .action = [&w] {
                               w.ui().sheets.open({}).add(new Button({.text = u"Done"_s}));
                           }};
    auto* plain = new Button(
        {.text = u"Plain"_s, .onTap = [&w, copy] { showMenu(w.ui(), &w.window, {copy}); }});
    auto* take = new Tappable(
        {.onMenu = [&w] { launch(showActionSheet(w.ui(), &w.window, {{.label = u"Delete"_s}})); }},
        row({label(u"Take 2"_s)}));
    w.show(boxed(row({more, plain, take})));
    // Settles before looking, so a layer that was just opened or closed is already counted when
    // the topmost one is asked for.
    const auto top = [&w] {
        w.settle();
        return QAccessible::queryAccessibleInterface(w.window.layers().top());
    };
    const auto page = new Page(w.ui());
    page->appBar().setTitle(u"Progress"_s);
    w.ui().pages.push(page);
    EXPECT_EQ(top()->role(), QAccessible::Client);
    EXPECT_EQ(top()->text(QAccessible::Name), u"Progress"_s);
    w.ui().sheets.open({.title = u"Rename"_s});
    EXPECT_EQ(top()->role(), QAccessible::Dialog);
    EXPECT_EQ(top()->text(QAccessible::Name), u"Rename"_s);
    // The openers checked next are in the home content, so the page and the sheet above it must
    // both be out of the way.
    w.ui().pages.returnHome();

    // By the keyboard, as a screen reader's user opens it, and by the mouse. A sheet of actions
    // and a menu are menus of items to a reader.
    const auto expectMenuOf = [&](const QString& item) {
        EXPECT_EQ(top()->role(), QAccessible::PopupMenu) << item.toStdString();
        EXPECT_EQ(QAccessible::queryAccessibleInterface(&w.find(item))->role(),
                  QAccessible::MenuItem);
    };
    more->setFocus(Qt::TabFocusReason);
    w.press(Qt::Key_Space);
    expectMenuOf(u"Export"_s);
    EXPECT_EQ(top()->text(QAccessible::Name), u"More actions"_s);
    w.goBack();
    w.click(*plain);
    expectMenuOf(u"Copy"_s);
    EXPECT_EQ(top()->text(QAccessible::Name), u"Plain"_s);
    w.goBack();
    // And by the reader's own action.
    QAccessible::queryAccessibleInterface(take)->actionInterface()->doAction(
        QAccessibleActionInterface::showMenuAction());
    EXPECT_EQ(top()->text(QAccessible::Name), u"Take 2"_s);
    w.goBack();
    w.click(*plain);
    // The menu's row goes with the menu, and the sheet it opened keeps its name.
    w.click(u"Copy"_s);
    // Waits until the menu's row is really gone. Only then does the name check prove that the
    // sheet does not depend on the row that opened it.
    EXPECT_TRUE(test::waitUntil([&] { return w.shows(u"Done"_s) && !w.shows(u"Copy"_s); }));
    EXPECT_EQ(top()->text(QAccessible::Name), u"Copy"_s);
    EXPECT_EQ(top()->role(), QAccessible::Dialog) << "a sheet that is no menu stays a dialog";
    w.goBack();

    // What opens later, on its own, is named by its first text, or else by nothing.
    Sheet& lone = w.ui().sheets.open({});
    EXPECT_EQ(top()->text(QAccessible::Name), QString());
    // The text is added after the sheet has opened and still names it, so the name cannot be
    // settled once at opening.
    lone.add(label(u"Saved to Downloads"_s));
    EXPECT_EQ(top()->text(QAccessible::Name), u"Saved to Downloads"_s);
    // The header of a card that takes no tap, as in a focus view, is a heading, not a control.
    auto* header = new Tappable({}, row({label(u"Mark 1:1-8"_s)}));
    header->setInteractive(false);
    w.ui().sheets.open({}).add(column({header, new Button({.text = u"Play"_s})}));
    EXPECT_EQ(top()->text(QAccessible::Name), u"Mark 1:1-8"_s);
}

TEST(Page, TakesBackAfterItsViewsAndPutsOffTheRefreshOfWhatItCovers) {
    test::TestWindow w;
    auto* home = new QWidget;
    int refreshes = 0;
    // The count reaches 1 as soon as the content is shown, which is the base for the counts below.
    Refresher refresher(w.ui(), home, [&refreshes] { ++refreshes; });
    w.show(home);
    EXPECT_EQ(refreshes, 1);

    Page& page = w.ui().pages.push(new Page(w.ui()));
    bool selecting = true;
    // The handler takes the first back, as a view leaving its selection would, and declines from
    // then on, so the second back reaches the page.
    w.ui().onBack(&page, [&selecting] { return std::exchange(selecting, false); });
    w.settle();
    // Requested while the page covers the home content, so it must wait. The count stays at 1
    // after the back that the handler took, and goes to 2 only when the page has closed.
    refresher.request();
    w.localization.setLanguage(u"ar"_s);
    EXPECT_TRUE(page.isRightToLeft());

    w.click(w.l10n().backButton());
    EXPECT_EQ(refreshes, 1);
    w.goBack();
    EXPECT_EQ(refreshes, 2);
    // At home there is nothing left to close, and going back must leave the content in place.
    w.goBack();
    EXPECT_TRUE(home->isVisible());
}

TEST(SnackBar, QueuesAboveSheetsAndReportsHowEachEnded) {
    test::TestWindow w;
    QList<SnackBarEnd> ends;
    const auto note = [&ends](SnackBarEnd end) { ends.append(end); };
    bool undone = false;
    // Bars are shown one at a time in the order given, so each ending below lets the next one in.
    // The sheet opens after them and must not cover the bar or keep Tab from reaching its action.
    SnackBarHost& bars = w.ui().snackBars;
    bars.show({.text = u"Removed"_s,
               .actionLabel = u"Undo"_s,
               .onAction = [&] { undone = true; },
               .duration = SnackBar::untilDismissed,
               .onEnd = note});
    bars.show({.text = u"Brief"_s, .duration = std::chrono::milliseconds(1), .onEnd = note});
    bars.show({.text = u"Stays"_s, .duration = SnackBar::untilDismissed, .onEnd = note});
    bars.show({.text = u"Never seen"_s, .onEnd = note});
    w.ui().sheets.open();

    w.press(Qt::Key_Tab);
    w.press(Qt::Key_Return);
    EXPECT_TRUE(undone);
    // When this bar appears, the first has ended by its action and the brief one by its time.
    // Clearing then ends both the bar in view and the one still queued, and each reports
    // Dismissed.
    ASSERT_TRUE(w.waitFor(u"Stays"_s));
    bars.clear();
    EXPECT_EQ(ends, (QList{SnackBarEnd::Action, SnackBarEnd::TimedOut, SnackBarEnd::Dismissed,
                           SnackBarEnd::Dismissed}));
    EXPECT_EQ(w.snackBarText(), QString());
}

TEST(SnackBar, AnActionGivenTheKeyboardGivesItBackWhenItsBarEnds) {
    test::TestWindow w;
    auto* first = new Button({.text = u"First"_s});
    auto* second = new Button({.text = u"Second"_s});
    w.show(boxed(row({first, second})));
    // The second button is focused, not the first, so that giving the focus back is told apart
    // from merely falling on the first control.
    second->setFocus(Qt::TabFocusReason);
    SnackBarHost& bars = w.ui().snackBars;
    bars.show({.text = u"Saved"_s, .duration = SnackBar::untilDismissed});
    // A bar without an action has nothing to focus, so the call reports false.
    EXPECT_FALSE(bars.focusAction());
    bars.clear();

    bars.show({.text = u"Discarded"_s,
               .actionLabel = u"Undo"_s,
               .onAction = [] {},
               .duration = std::chrono::milliseconds(50)});
    ASSERT_TRUE(bars.focusAction());
    EXPECT_EQ(QApplication::focusWidget(), &w.find(u"Undo"_s));
    // The bar ends by its time although its action has the keyboard. No view means that no bar is
    // left, and the focus must then be where it was.
    EXPECT_TRUE(test::waitUntil([&] { return bars.view() == nullptr; }));
    EXPECT_EQ(QApplication::focusWidget(), second);
}

TEST(SnackBar, IsAnAlertThatAScreenReaderSpeaks) {
    test::TestWindow w;
    w.ui().snackBars.show({.text = u"Saved"_s, .duration = SnackBar::untilDismissed});
    // The view is null while no bar is shown, so it is asked for only after the text has appeared.
    ASSERT_TRUE(w.waitFor(u"Saved"_s));
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(w.ui().snackBars.view());
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->role(), QAccessible::AlertMessage);
    EXPECT_EQ(bar->text(QAccessible::Name), u"Saved"_s);
}

TEST(SnackBar, RisesAboveAFloorThatComesBack) {
    test::TestWindow w;
    auto& content = w.show(new QWidget);
    auto* floor = new QWidget(&content);
    floor->setGeometry(0, content.height() - 80, content.width(), 80);
    SnackBarHost& bars = w.ui().snackBars;
    // The floor is registered and hidden before the bar opens, so the bar has to notice later that
    // it is shown again.
    bars.keepAbove(floor);
    floor->hide();
    bars.show({.text = u"Saved"_s, .duration = SnackBar::untilDismissed});
    ASSERT_TRUE(w.waitFor(u"Saved"_s));
    // Both edges are taken in window coordinates, where a greater y is lower. A hidden widget
    // keeps its geometry, so the floor's top can be compared even while it is not shown.
    const auto bottomOfBar = [&] {
        QWidget& view = *bars.view();
        return view.mapTo(view.window(), QPoint(0, view.height())).y();
    };
    const auto topOfFloor = [&] { return floor->mapTo(floor->window(), QPoint()).y(); };
    EXPECT_GT(bottomOfBar(), topOfFloor()) << "the floor is hidden, so the bar sits lower";

    floor->show();
    EXPECT_TRUE(test::waitUntil([&] { return bottomOfBar() <= topOfFloor(); }));
    // The floor's top moves from 80 to 180 above the bottom of the content, and the bar has to
    // follow a move as well as a showing.
    floor->move(0, floor->y() - 100);
    EXPECT_TRUE(test::waitUntil([&] { return bottomOfBar() <= topOfFloor(); }));
}

TEST(PagedSheetState, StaysOnAPageThatCouldNotBeLeft) {
    // Declared before the state that refers to it, so it outlives it. It stays pending until the
    // test rejects it, which holds the page turn half way.
    Promise<> leaving;
    PagedSheetState pages([] { return 3; }, [&leaving] { return leaving.task(); });
    // With three pages the last index is 2, so 9 is brought down to 2.
    pages.initPageIndex(9);
    auto turn = pages.goToPage(1);
    // While a turn waits for the page to be left, no other may start: going back is not offered,
    // and the request for page 0 ends at once without turning.
    EXPECT_FALSE(pages.canGoPrevious());
    test::await(pages.goToPage(0));

    // The failure reaches whoever asked for the turn. The index is still 2, so neither request
    // moved it, and pages can be turned again.
    leaving.reject(std::runtime_error("not saved"));
    EXPECT_THROW(test::await(std::move(turn)), std::runtime_error);
    EXPECT_EQ(pages.pageIndex(), 2);
    EXPECT_TRUE(pages.canGoPrevious());
}

} // namespace

} // namespace orvel
