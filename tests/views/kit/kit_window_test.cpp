#include "support/ui/test_window.h"
#include "support/waiting.h"
#include "utils/literals.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/kit_window.h"
#include "views/kit/overlays/sheet.h"

#include <QStackedWidget>

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(KitWindow, GoingBackByKeyboardShowsWhereTheFocusLandsAndAClickDoesNot) {
    const std::pair<const char*, std::function<void(test::TestWindow&)>> ways[] = {
        {"Escape", [](test::TestWindow& w) { w.goBack(); }},
        {"Alt+Left", [](test::TestWindow& w) { w.press(Qt::Key_Left, Qt::AltModifier); }},
    };
    for (const auto& [name, goBack] : ways) {
        SCOPED_TRACE(name);
        test::TestWindow w;
        Sheet& sheet = w.ui().sheets.open({.title = u"Sheet"_s});
        auto* button = new Button({.text = u"Go"_s});
        sheet.add(button);
        auto closed = sheet.result<int>();
        w.settle();
        w.click(*button);
        ASSERT_FALSE(w.window.testAttribute(Qt::WA_KeyboardFocusChange));
        goBack(w);
        EXPECT_EQ(test::await(std::move(closed)), std::nullopt);
        EXPECT_TRUE(w.window.testAttribute(Qt::WA_KeyboardFocusChange));
    }
}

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
    w.click(*button);
    button->setFocus();
    w.settle();
    ASSERT_TRUE(button->hasFocus());
    const QImage clicked = button->grab().toImage();
    w.press(Qt::Key_Down);
    w.settle();
    EXPECT_NE(button->grab().toImage(), clicked);
    w.click(*button);
    w.settle();
    EXPECT_EQ(button->grab().toImage(), clicked);
}

// The second press of a double click presses only what the first did, not a control that took the
// place of the one pressed, as a closing sheet or a new page puts one there.
TEST(KitWindow, ADoubleClickPressesNothingThatTheFirstPressUncovered) {
    test::TestWindow w;
    QString taps;
    auto* pages = new QStackedWidget;
    auto* first = new Button({.text = u"Open"_s, .onTap = [&] {
                                  taps += u"f"_s;
                                  pages->setCurrentIndex(1);
                              }});
    auto* next = new Button({.text = u"Stop"_s, .onTap = [&] { taps += u"n"_s; }});
    pages->addWidget(boxed(column({first})));
    pages->addWidget(boxed(column({next})));
    w.show(boxed(column({pages})));
    w.doubleClick(*first);
    EXPECT_EQ(taps, u"f"_s);
    w.doubleClick(*next);
    EXPECT_EQ(taps, u"fnn"_s);
}

} // namespace
} // namespace orvel
