/*
 * Checks on a very low screen that the window fits, that its tab bar can be seen, and that the
 * first run can be scrolled to its continue button. Both tests take the free area from `room`,
 * wait for the window to lie inside it, and then compare global rectangles.
 */
#include "app/main_window.h"
#include "support/app/test_app.h"
#include "support/waiting.h"
#include "views/kit/controls/choice_bar.h"

#include <QScreen>
#include <QScrollArea>
#include <gtest/gtest.h>

namespace orvel {
namespace {

QRect onScreen(const QWidget& widget) {
    // Global coordinates are needed because a child's own geometry is relative to its parent,
    // while the screen's area is not.
    return {widget.mapToGlobal(QPoint()), widget.size()};
}

/// The room that the desktop leaves the window, which this test's screen makes small.
QRect room(const QWidget& window) {
    const QRect room = window.screen()->availableGeometry();
    // On a taller screen the tests could pass without proving anything, so the precondition is
    // reported as a failure.
    EXPECT_LT(room.height(), 560) << "the screen must be smaller than the window's least size";
    return room;
}

TEST(LargeScale, OpensWithinTheScreenWithTheTabBarInView) {
    test::TestApp app;
    MainWindow& window = app.window();
    const QRect screen = room(window);
    // The frame geometry counts the title bar and borders too.
    EXPECT_TRUE(test::waitUntil([&] { return screen.contains(window.frameGeometry()); }))
        << window.frameGeometry().width() << " x " << window.frameGeometry().height();
    const auto& navigation = app->find<NavigationBar>();
    EXPECT_TRUE(screen.contains(onScreen(navigation)));
    // A rectangle inside the screen may still be hidden or clipped by a parent; the visible region
    // tells.
    EXPECT_FALSE(navigation.visibleRegion().isEmpty());
}

TEST(LargeScale, ScrollsTheFirstRunToItsContinueButton) {
    test::TestApp app({.install = test::Install::empty});
    MainWindow& window = app.window();
    const QRect screen = room(window);
    ASSERT_TRUE(test::waitUntil([&] { return screen.contains(window.frameGeometry()); }));
    QWidget& next = app->find(app.l10n().continueButton());
    // Goes up through the parents, so nested scroll areas are scrolled from the innermost
    // outwards.
    for (QWidget* parent = next.parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(parent)) {
            area->ensureWidgetVisible(&next, 0, 0);
        }
    }
    EXPECT_TRUE(screen.contains(onScreen(next)));
    app->click(next);
    EXPECT_TRUE(app->waitFor(app.l10n().welcomeStartNewButton()));
}

} // namespace
} // namespace orvel
