/*
 * Follows the left button from press to release and feeds a QScroller once the pointer has moved
 * further than `pressSlop`. A press records the widget, origin and time; the first move past the
 * slop has `begin` choose an area, and later moves and the release go to its viewport. `_pressed`
 * is set while that choice is open and `_viewport` once it is made. Both are QPointers, so a
 * widget deleted in mid-drag reads as null.
 */
#include "views/kit/input/drag_scrolling.h"

#include "views/kit/input/long_press.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QScroller>
#include <QVariant>

namespace orvel {

namespace {

constexpr auto modeProperty = "dragScroll";

void feed(QWidget& viewport, QScroller::Input input, QPointF position, qint64 time) {
    // A mirrored area counts its offset from the right.
    const QPointF along(viewport.isRightToLeft() ? -position.x() : position.x(), position.y());
    QScroller::scroller(&viewport)->handleInput(input, along, time);
}

void stopAtTheEnds(QScroller& scroller) {
    QScrollerProperties properties = scroller.scrollerProperties();
    for (const auto metric : {QScrollerProperties::HorizontalOvershootPolicy,
                              QScrollerProperties::VerticalOvershootPolicy}) {
        properties.setScrollMetric(metric, QScrollerProperties::OvershootAlwaysOff);
    }
    // The slop was already passed before the scroller is fed, so it must not wait for a distance
    // of its own.
    properties.setScrollMetric(QScrollerProperties::DragStartDistance, 0.0);
    scroller.setScrollerProperties(properties);
}

} // namespace

void setDragScroll(QWidget& widget, DragScroll mode) {
    widget.setProperty(modeProperty, static_cast<int>(mode));
}

bool DragScrolling::handle(const QMouseEvent& event) {
    const auto time = static_cast<qint64>(event.timestamp());
    if (event.type() == QEvent::MouseButtonPress) {
        return event.button() == Qt::LeftButton && press(event);
    }
    // Any event without the left button ends the drag, even if its release never came through
    // here. The release itself still goes on to the window.
    if (!event.buttons().testFlag(Qt::LeftButton)) {
        _pressed = nullptr;
        if (QWidget* viewport = std::exchange(_viewport, nullptr)) {
            feed(*viewport, QScroller::InputRelease, event.globalPosition(), time);
        }
        return false;
    }
    if (_pressed && (event.globalPosition() - _origin).manhattanLength() > pressSlop) {
        begin(event);
    }
    if (_viewport) {
        feed(*_viewport, QScroller::InputMove, event.globalPosition(), time);
    }
    return !_viewport.isNull();
}

QList<QAbstractScrollArea*> DragScrolling::areasAroundPressed(const QMouseEvent& event) const {
    QList<QAbstractScrollArea*> areas;
    // Goes from the innermost widget outwards, so an inner area comes before the one around it.
    // `Never` ends the walk but keeps the areas already found inside it.
    for (QWidget* widget = _pressed; widget; widget = widget->parentWidget()) {
        const QVariant stored = widget->property(modeProperty);
        if (!stored.isValid()) {
            continue;
        }
        const auto mode = static_cast<DragScroll>(stored.toInt());
        if (mode == DragScroll::Never) {
            break;
        }
        if (auto* area = qobject_cast<QAbstractScrollArea*>(widget);
            area && (mode == DragScroll::ByFingerOrMouse || isFromTouch(event))) {
            areas.append(area);
        }
    }
    return areas;
}

bool DragScrolling::press(const QMouseEvent& event) {
    _viewport = nullptr;
    _pressed = _window.childAt(_window.mapFromGlobal(event.globalPosition().toPoint()));
    _origin = event.globalPosition();
    _pressTime = static_cast<qint64>(event.timestamp());
    // A finger that catches a moving list only stops it.
    for (const QAbstractScrollArea* area : areasAroundPressed(event)) {
        if (QScroller::hasScroller(area->viewport()) &&
            QScroller::scroller(area->viewport())->state() == QScroller::Scrolling) {
            QScroller::scroller(area->viewport())->stop();
            // `_pressed` stays set, so the same finger can still go on to drag the list.
            return true;
        }
    }
    return false;
}

void DragScrolling::begin(const QMouseEvent& event) {
    const QPointF moved = event.globalPosition() - _origin;
    const bool sideways = std::abs(moved.x()) > std::abs(moved.y());
    for (const QAbstractScrollArea* area : areasAroundPressed(event)) {
        // A move of (12, 5) is sideways, and a tie counts as vertical. An area with no range along
        // that axis is passed over for one further out.
        if ((sideways ? area->horizontalScrollBar() : area->verticalScrollBar())->maximum() > 0) {
            _viewport = area->viewport();
            break;
        }
    }
    // Cleared even when no area was found, so the drag is not judged again before the next press.
    QWidget* pressed = std::exchange(_pressed, nullptr);
    if (!_viewport) {
        return;
    }
    // Each widget from the pressed one up to and including the viewport is told.
    for (QWidget* widget = pressed; widget && widget != _viewport->parentWidget();
         widget = widget->parentWidget()) {
        QEvent taken(QEvent::UngrabMouse);
        QCoreApplication::sendEvent(widget, &taken);
    }
    stopAtTheEnds(*QScroller::scroller(_viewport));
    // The press is replayed from where and when it happened; `handle` then feeds the current move,
    // so the distance within the slop is scrolled too.
    feed(*_viewport, QScroller::InputPress, _origin, _pressTime);
}

} // namespace orvel
