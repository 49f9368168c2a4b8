/*
 * Feeds made-up destruction notices to the event filters and counts what the watcher reports. A
 * loss counts only for the watched window, once, and not when Qt destroyed the surface itself.
 */
#include "platform/desktop/window_loss_watcher.h"
#include "support/waiting.h"

#include <QAbstractEventDispatcher>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

namespace orvel {
namespace {

/// Delivers a destruction notice as the display server would.
void notifyDestroyed(WId window) {
    xcb_destroy_notify_event_t event{};
    event.response_type = XCB_DESTROY_NOTIFY;
    event.window = static_cast<xcb_window_t>(window);
    qintptr result = 0;
    // Goes straight through the native event filters, under the type name that Qt uses for XCB
    // events.
    QAbstractEventDispatcher::instance()->filterNativeEvent("xcb_generic_event_t", &event, &result);
}

TEST(WindowLossWatcher, ReportsOnlyTheWatchedWindowDestroyedByAnother) {
    QWindow window;
    window.create();
    QWindow other;
    other.create();
    WindowLossWatcher watcher;
    watcher.watch(&window);
    QSignalSpy lost(&watcher, &WindowLossWatcher::windowLost);

    notifyDestroyed(other.winId());
    // Lets a report that is merely late arrive before the count is taken.
    test::drainEvents();
    EXPECT_EQ(lost.count(), 0);

    const WId id = window.winId();
    notifyDestroyed(id);
    // Told twice, the loss must still be reported once.
    notifyDestroyed(id);
    ASSERT_TRUE(test::waitUntil([&] { return lost.count() > 0; }));
    test::drainEvents();
    EXPECT_EQ(lost.count(), 1);
}

TEST(WindowLossWatcher, IgnoresASurfaceTheToolkitDestroysItself) {
    QWindow window;
    window.create();
    // Read beforehand, as asking a destroyed window for its id would create a new surface.
    const WId id = window.winId();
    WindowLossWatcher watcher;
    watcher.watch(&window);
    QSignalSpy lost(&watcher, &WindowLossWatcher::windowLost);

    window.destroy();
    notifyDestroyed(id);
    test::drainEvents();
    EXPECT_EQ(lost.count(), 0);
}

} // namespace
} // namespace orvel
