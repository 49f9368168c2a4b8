#include "support/ui/test_window.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "views/kit/controls/button.h"
#include "views/kit/overlays/action_sheet.h"
#include "views/kit/overlays/layer_stack.h"
#include "views/kit/overlays/page.h"
#include "views/kit/overlays/sheet.h"
#include "views/kit/refresher.h"

#include <QAccessible>

#include <gtest/gtest.h>

namespace orvel {
namespace {

// A control remade under a layer that is about to show, or that closes before it shows, must
// still get the focus that was kept for it.
TEST(LayerStack, KeepsTheHeirNamedBeforeALayerShows) {
    for (const bool showsFirst : {true, false}) {
        test::TestWindow w;
        auto* stay = new Button({.text = u"Stay"_s});
        auto* heir = new Button({.text = u"Heir"_s});
        w.show(boxed(row({stay, heir})));
        stay->setFocus(Qt::TabFocusReason);
        Sheet& sheet = w.ui().sheets.open({.title = u"Over"_s});
        LayerStack::focusOrKeep(*heir, Qt::OtherFocusReason);
        EXPECT_FALSE(heir->hasFocus()) << "the keyboard stays in what covers it";
        if (showsFirst) {
            w.settle();
        }
        sheet.dismiss();
        EXPECT_TRUE(test::waitUntil([&] { return heir->hasFocus(); })) << showsFirst;
    }
}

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
    EXPECT_TRUE(test::waitUntil([&] { return w.shows(u"Done"_s) && !w.shows(u"Copy"_s); }));
    EXPECT_EQ(top()->text(QAccessible::Name), u"Copy"_s);
    EXPECT_EQ(top()->role(), QAccessible::Dialog) << "a sheet that is no menu stays a dialog";
    w.goBack();

    // What opens later, on its own, is named by its first text, or else by nothing.
    Sheet& lone = w.ui().sheets.open({});
    EXPECT_EQ(top()->text(QAccessible::Name), QString());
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
    Refresher refresher(w.ui(), home, [&refreshes] { ++refreshes; });
    w.show(home);
    EXPECT_EQ(refreshes, 1);

    Page& page = w.ui().pages.push(new Page(w.ui()));
    bool selecting = true;
    w.ui().onBack(&page, [&selecting] { return std::exchange(selecting, false); });
    w.settle();
    refresher.request();
    w.localization.setLanguage(u"ar"_s);
    EXPECT_TRUE(page.isRightToLeft());

    w.click(w.l10n().backButton());
    EXPECT_EQ(refreshes, 1);
    w.goBack();
    EXPECT_EQ(refreshes, 2);
    w.goBack();
    EXPECT_TRUE(home->isVisible());
}

} // namespace
} // namespace orvel
