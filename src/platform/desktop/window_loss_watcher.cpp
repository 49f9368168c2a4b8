#include "platform/desktop/window_loss_watcher.h"

#include <QCoreApplication>
#include <QTimer>

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#define ORVEL_HAS_XCB 1
#endif

namespace orvel {

WindowLossWatcher::WindowLossWatcher() {
    QCoreApplication::instance()->installNativeEventFilter(this);
}

WindowLossWatcher::~WindowLossWatcher() {
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool WindowLossWatcher::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
#ifdef ORVEL_HAS_XCB
    if (eventType != "xcb_generic_event_t" || !_window || _reported) {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & ~0x80) != XCB_DESTROY_NOTIFY) {
        return false;
    }
    const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
    // A surface that the toolkit destroys itself is gone from its window before the notice comes.
    if (_window->handle() && _window->winId() == destroyed->window) {
        _reported = true;
        // Not from inside the toolkit's own handling of the event.
        QTimer::singleShot(0, this, &WindowLossWatcher::windowLost);
    }
#else
    Q_UNUSED(eventType)
    Q_UNUSED(message)
#endif
    return false;
}

} // namespace orvel
