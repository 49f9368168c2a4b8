#include "support/ui/accessible_controls.h"
#include "support/ui/test_window.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "views/kit/controls/button.h"
#include "views/kit/kit_window.h"
#include "views/kit/overlays/action_sheet.h"
#include "views/kit/overlays/layer_stack.h"
#include "views/kit/overlays/sheet.h"

#include <QAccessible>
#include <QApplication>

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(ActionSheet, SetsDestructiveRowsLastAndClosesBeforeActing) {
    test::TestWindow w;
    std::optional<bool> closedFirst;
    showActionSheet(w.ui(), &w.window,
                    {{.label = u"Remove"_s,
                      .color = colors::error,
                      .action = [&] { closedFirst = w.ui().pages.isAtHome(); }},
                     {.label = u"Edit"_s,
                      .detail = u"Only the owner can edit it"_s,
                      .action = [] { FAIL(); },
                      .enabled = false}});
    EXPECT_LT(w.find(u"Edit"_s).y(), w.find(u"Remove"_s).y());
    // A screen reader hears the detail that the row shows, here why it cannot be chosen.
    EXPECT_EQ(w.find(u"Edit"_s).accessibleDescription(), u"Only the owner can edit it"_s);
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
        for (const auto& [key, modifiers, expected] : steps) {
            w.press(key, modifiers);
            EXPECT_EQ(test::focusedName(), expected) << isMenu;
        }
        w.press(Qt::Key_Return);
        EXPECT_EQ(chosen, u"Stages"_s) << isMenu;
    }
}

// A long menu from a control in a sheet never covers that control or the sheet's handle above it.
TEST(ActionSheet, AMenuTooLongForEitherSideOpensOnTheRoomierOneAndScrolls) {
    test::TestWindow w;
    w.resize(360, 560);
    Sheet& sheet = w.ui().sheets.open({.title = u"Passage"_s, .fillsHeight = true});
    auto* more = sheet.add<Button>({.text = u"More"_s});
    w.settle();
    QList<SheetAction> actions;
    for (int index = 0; index < 14; ++index) {
        actions.append({.label = u"Action %1"_s.arg(index), .action = [] {}});
    }
    showMenu(w.ui(), more, actions);
    ASSERT_TRUE(w.waitFor(u"Action 0"_s));
    w.settle();
    auto* menu = qobject_cast<Popup*>(w.window.layers().top());
    ASSERT_TRUE(menu && menu != &sheet);
    const auto inWindow = [](const QWidget& widget) {
        return QRect(widget.mapTo(widget.window(), QPoint()), widget.size());
    };
    const QRect place = inWindow(menu->panel());
    EXPECT_FALSE(place.intersects(inWindow(*more)));
    EXPECT_GT(place.top(), inWindow(*more).bottom()) << "below, where there is more room";
    EXPECT_LE(place.bottom(), w.window.height());
}

} // namespace
} // namespace orvel
