#include "support/ui/accessible_controls.h"
#include "support/ui/test_window.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/list_row.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/input/focus_handing.h"
#include "views/kit/input/focus_order.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/overlays/action_sheet.h"
#include "views/kit/overlays/dialogs.h"
#include "views/kit/overlays/page.h"
#include "views/kit/overlays/sheet.h"

#include <QAccessible>
#include <QApplication>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(Sheet, TrapsTheFocusInReadingOrderAndGivesItBack) {
    test::TestWindow w;
    auto& field = w.show(new TextField);
    w.click(field);
    auto* second = new Button({.text = u"Second"_s});
    auto* first = new Button({.text = u"First"_s});
    w.ui().sheets.open().add(row({first, second}));

    for (const QWidget* expected : {first, second, first}) {
        w.press(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected);
    }
    w.goBack();
    EXPECT_TRUE(field.hasFocus());
}

// A click beside a field on a page or in an area made so ends the typing, yet neither is an item
// that a reader offers to focus, and a click on the field itself keeps it.
TEST(Page, EndsTheTypingOnAClickBesideAFieldWithoutBeingAnItemToFocus) {
    test::TestWindow w;
    auto* area = new QWidget;
    auto* field = new TextField;
    area->setLayout(column({field, gap(80)}));
    letClicksEndTyping(*area);
    w.show(boxed(column({area, gap(80)})));
    QWidget* page = area;
    while (!qobject_cast<Page*>(page)) {
        page = page->parentWidget();
    }
    for (QWidget* holder : {area, page}) {
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(holder)->state().focusable);
        w.click(*field);
        ASSERT_TRUE(field->isAncestorOf(QApplication::focusWidget()));
        // Below the field, in the room that each leaves there.
        w.click(*holder, QPoint(4, holder->height() - 4));
        EXPECT_FALSE(field->isAncestorOf(QApplication::focusWidget()))
            << (holder == page ? "page" : "area");
    }
}

// A screen reader, like the keyboard, stays in what is on top: the screen under a sheet, dialog or
// menu is out of its reach while that is open, though it shows through, and back once it closes.
TEST(Sheet, KeepsScreenReadersOutOfWhatItCoversUntilItCloses) {
    test::TestWindow w;
    w.show(boxed(column({new Button({.text = u"Under"_s})})));
    const auto reached = [&w] {
        const test::AccessibleReading reading = test::readAccessibly(w.window);
        QStringList names;
        for (QWidget* control : reading.reachable) {
            names.append(test::accessibleNameOf(control));
        }
        return std::pair(names, test::tabbingFaults(w, w.window, reading.reachable));
    };
    const QStringList none;
    ASSERT_EQ(reached(), std::pair(QStringList{u"Under"_s}, none));

    w.ui().sheets.open({.title = u"Sheet"_s}).add(new Button({.text = u"On the sheet"_s}));
    w.settle();
    EXPECT_EQ(reached(), std::pair(QStringList{u"On the sheet"_s}, none)) << "a sheet";
    launch(showActionSheet(w.ui(), &w.window, {{.label = u"Edit"_s}}));
    w.settle();
    EXPECT_EQ(reached(), std::pair(QStringList{u"Edit"_s}, none)) << "a menu over the sheet";
    w.goBack();
    w.settle();
    EXPECT_EQ(reached(), std::pair(QStringList{u"On the sheet"_s}, none)) << "the menu closed";
    w.goBack();
    w.settle();
    EXPECT_EQ(reached(), std::pair(QStringList{u"Under"_s}, none)) << "the sheet closed";

    auto answer = showConfirm(w.ui(), {.title = u"Send?"_s, .confirmLabel = u"Send"_s});
    w.settle();
    EXPECT_EQ(reached().first, (QStringList{u"Cancel"_s, u"Send"_s})) << "a dialog";
    w.press(Qt::Key_Escape);
    EXPECT_FALSE(test::await(std::move(answer)));
    w.settle();
    EXPECT_EQ(reached(), std::pair(QStringList{u"Under"_s}, none)) << "the dialog closed";
}

// Opened by keyboard, a sheet or menu hands the focus to its first control but for a text field,
// which takes it only when it asks to; opened by a click it keeps the focus itself. A control that
// it chose to start at has the focus either way.
TEST(Sheet, OpenedByKeyboardShowsTheFocusOnItsFirstControl) {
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
        {"a sheet whose first control is passed over on entry",
         [](const Ui& ui, QWidget&) {
             auto* wipe = new Button({.text = u"Wipe"_s});
             passOverOnEntry(*wipe);
             ui.sheets.open().add(column({wipe, new Button({.text = u"After"_s})}));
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
            opener = new Button({.text = u"Open"_s,
                                 .onTap = [&w, &opener, open = open] { open(w.ui(), *opener); }});
            w.show(boxed(column({opener})));
            if (byKeyboard) {
                opener->setFocus();
                w.press(Qt::Key_Return);
            } else {
                w.click(*opener);
            }
            ASSERT_TRUE(w.waitFor(first));
            w.settle();
            EXPECT_EQ(focusedName(), byKeyboard ? focusedByKeyboard : focusedByClick) << byKeyboard;
        }
    }
}

// Opened by a click, a sheet starts Tab where the keyboard would have landed, and a control passed
// over on entry is still reached backwards.
TEST(Sheet, ReachesAControlPassedOverOnEntryOnlyFromTheStopAfterIt) {
    test::TestWindow w;
    auto* opener = new Button({.text = u"Open"_s});
    w.show(boxed(column({opener})));
    auto* wipe = new Button({.text = u"Wipe"_s});
    auto* after = new Button({.text = u"After"_s});
    passOverOnEntry(*wipe);
    w.click(*opener);
    w.ui().sheets.open().add(column({wipe, after}));
    w.settle();
    w.press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    w.press(Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), wipe);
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
    EXPECT_TRUE(sheet.isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == &sheet)
        << "the control under the sheet took the keyboard";

    w.goBack();
    EXPECT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == heir; }));
}

// Enter presses what has the focus, so a dialog opens on its default and never on a destructive
// action; Escape cancels from there.
TEST(Sheet, ADialogOpensOnItsDefaultSoThatEnterAndEscapeAnswerIt) {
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
        auto* focused = qobject_cast<Button*>(QApplication::focusWidget());
        ASSERT_TRUE(focused) << one.name;
        EXPECT_EQ(focused->text(), one.focused) << one.name;
        w.press(one.key);
        EXPECT_EQ(test::await(std::move(answer)), one.answer) << one.name;
    }
    // Without a default, on the first control.
    test::TestWindow w;
    Sheet& dialog = w.ui().sheets.openDialog({.title = u"Pick"_s});
    auto* first =
        dialog.add<ListRow>({.title = u"Team"_s, .onTap = [&dialog] { dialog.finish(1); }});
    auto picked = dialog.result<int>();
    w.settle();
    EXPECT_EQ(QApplication::focusWidget(), first);
    w.press(Qt::Key_Return);
    EXPECT_EQ(test::await(std::move(picked)), 1);
}

} // namespace
} // namespace orvel
