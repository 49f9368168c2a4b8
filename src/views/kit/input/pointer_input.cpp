/*
 * Filters the events of a view and turns mouse and touch into one stream of `pointerDown`,
 * `pointerMove` and `pointerUp` calls. `_pointers` maps the id of each pointer that is down to its
 * last position and is brought up to date before each of these calls, so that subclasses can read
 * `pointerCount` and `pinchLine` inside them. Wheel and key events go straight to the subclass.
 */
#include "views/kit/input/pointer_input.h"

#include <QTouchEvent>
#include <QWidget>

namespace orvel {

namespace {

constexpr int mouseId = -1;

bool isFromMouse(const QMouseEvent& event) {
    return event.deviceType() == QInputDevice::DeviceType::Mouse ||
           event.deviceType() == QInputDevice::DeviceType::TouchPad;
}

} // namespace

PointerInput::PointerInput(QWidget& view) : QObject(&view), _view(view) {
    view.setAttribute(Qt::WA_AcceptTouchEvents);
    view.setFocusPolicy(Qt::TabFocus);
    view.installEventFilter(this);
}

QLineF PointerInput::pinchLine() const {
    // The map is sorted by id, so the line joins the two lowest ids, whichever finger came down
    // first. With fewer than two pointers this would read past the end.
    return {_pointers.first(), *std::next(_pointers.begin())};
}

bool PointerInput::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        return _view.isEnabled() && handleMouse(static_cast<QMouseEvent&>(*event));
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        // Fingers resting on a touchpad are not on the widget.
        if (const auto& touch = static_cast<QTouchEvent&>(*event);
            _view.isEnabled() && touch.deviceType() == QInputDevice::DeviceType::TouchScreen) {
            // Qt sends the later updates and the end of a touch only if its beginning was
            // accepted.
            event->accept();
            handleTouch(touch);
            return true;
        }
        return false;
    case QEvent::TouchCancel:
    case QEvent::Hide:
    case QEvent::EnabledChange:
        // Emptied first, so that `abandonGesture` sees a count of 0 and later moves of these
        // pointers find no entry.
        _pointers.clear();
        abandonGesture();
        return false;
    case QEvent::Wheel:
        event->setAccepted(handleWheel(static_cast<QWheelEvent&>(*event)));
        return event->isAccepted();
    case QEvent::KeyPress:
        return handleKey(static_cast<QKeyEvent&>(*event));
    default:
        return false;
    }
}

bool PointerInput::handleMouse(const QMouseEvent& event) {
    // Moves are sorted out first because they carry no button of their own and would fail the test
    // for the left one.
    if (event.type() == QEvent::MouseMove) {
        if (!moveIfDown(mouseId, event.position())) {
            hover(event.position());
        }
    } else if (event.button() != Qt::LeftButton) {
        return false;
    } else if (event.type() == QEvent::MouseButtonRelease) {
        release(mouseId, event.position());
    } else {
        // A double click lands here too, as Qt sends it in place of the second press.
        press(mouseId, event.position(), isFromMouse(event));
    }
    return true;
}

void PointerInput::handleTouch(const QTouchEvent& event) {
    for (const QEventPoint& point : event.points()) {
        if (point.state() == QEventPoint::Pressed) {
            press(point.id(), point.position(), false);
        } else if (point.state() == QEventPoint::Updated) {
            moveIfDown(point.id(), point.position());
        } else if (point.state() == QEventPoint::Released) {
            release(point.id(), point.position());
        }
    }
}

void PointerInput::press(int id, QPointF position, bool isMouse) {
    _pointers.insert(id, position);
    pointerDown(position, isMouse);
}

bool PointerInput::moveIfDown(int id, QPointF position) {
    // Without this check the insert below would count a hovering mouse as a pressed one.
    if (!_pointers.contains(id)) {
        return false;
    }
    _pointers.insert(id, position);
    pointerMove(position);
    return true;
}

void PointerInput::release(int id, QPointF position) {
    // Removed before the call: when one of two fingers lifts, `pointerUp` sees a count of 1.
    _pointers.remove(id);
    pointerUp(position);
}

} // namespace orvel
