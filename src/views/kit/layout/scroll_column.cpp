#include "views/kit/layout/scroll_column.h"

#include "views/kit/input/focus_order.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWindow>
#include <algorithm>

namespace orvel {

ScrollColumn::ScrollColumn(const FlexOptions& options, FlexItems children)
    : _content(column(options, children)),
      _scrollBar(new ThinScrollBar(*this)),
      _offset(this, 0, [this] { verticalScrollBar()->setValue(qRound(_offset.value())); }) {
    setFocusPolicy(Qt::NoFocus);
    setWidget(boxed(_content));
    widget()->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
}

void ScrollColumn::reveal(const QWidget& child, std::optional<double> alignment,
                          std::chrono::milliseconds duration, std::optional<QRect> part) {
    settleLayouts();
    const QRect area = part.value_or(child.rect());
    const int top = child.mapTo(widget(), area.topLeft()).y();
    const int spare = viewport()->height() - area.height();
    const int current = verticalScrollBar()->value();
    scrollTo(alignment ? top - qRound(spare * *alignment)
                       : std::min(top, std::max(current, top - spare)),
             duration);
}

void ScrollColumn::scrollTo(int offset, std::chrono::milliseconds duration) {
    _offset.jumpTo(verticalScrollBar()->value());
    _offset.animateTo(std::clamp(offset, 0, verticalScrollBar()->maximum()), duration);
}

void ScrollColumn::revealFocus(QWidget& control) {
    // A control that has just been shown, with the step around it, has no place yet.
    settleLayouts();
    ensureWidgetVisible(&control, 0, FloatingCover::focusMargin);
    const int lift =
        _cover.liftFor(*viewport(), QRect(control.mapTo(viewport(), QPoint()), control.size()));
    if (lift > 0) {
        _offset.jumpTo(
            std::min(verticalScrollBar()->value() + lift, verticalScrollBar()->maximum()));
    }
    revealEnds(control);
}

void ScrollColumn::revealEnds(const QWidget& control) {
    // No key reaches the words above the first control or below the last, as a closing note: the
    // column shows them with that control, where it still has room for the control too.
    const QWidgetList stops = focusStops(*widget());
    if (stops.isEmpty()) {
        return;
    }
    const auto holds = [&control](const QWidget* stop) {
        return stop == &control || control.isAncestorOf(stop);
    };
    const QRect place(control.mapTo(widget(), QPoint()), control.size());
    const int end = verticalScrollBar()->maximum();
    if (holds(stops.front()) &&
        place.bottom() + FloatingCover::focusMargin < viewport()->height()) {
        _offset.jumpTo(0);
    } else if (holds(stops.back()) && place.top() - end >= FloatingCover::focusMargin) {
        _offset.jumpTo(end);
    }
}

void ScrollColumn::floatBeneath(const QWidget& floating) {
    _cover.add(floating);
}

void ScrollColumn::scrollToEnd(std::chrono::milliseconds duration) {
    settleLayouts();
    scrollTo(verticalScrollBar()->maximum(), duration);
}

QSize ScrollColumn::sizeHint() const {
    return _content->sizeHint();
}

int ScrollColumn::heightForWidth(int width) const {
    return _content->heightForWidth(width);
}

bool ScrollColumn::event(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show) {
        fitContent();
        updateGeometry();
    }
    return QScrollArea::event(event);
}

void ScrollColumn::resizeEvent(QResizeEvent* event) {
    fitContent();
    QScrollArea::resizeEvent(event);
}

void ScrollColumn::scrollContentsBy(int dx, int dy) {
    QScrollArea::scrollContentsBy(dx, dy);
    followPointer();
}

void ScrollColumn::followPointer() {
    // Qt moves the rows under a pointer that stays still and tells none that the pointer left or
    // came: the row that was under it would look hovered, and the one now under it would not. A
    // move where the pointer is lets Qt tell them. A held button is a drag, which moves anyway.
    QWindow* window = this->window()->windowHandle();
    if (!window || !viewport()->underMouse() || QGuiApplication::mouseButtons() != Qt::NoButton) {
        return;
    }
    const QPointF global = QCursor::pos();
    QMouseEvent move(QEvent::MouseMove, window->mapFromGlobal(global), global, Qt::NoButton,
                     Qt::NoButton, QGuiApplication::keyboardModifiers());
    QCoreApplication::sendEvent(window, &move);
}

void ScrollColumn::fitContent() {
    const QSize room = viewport()->size();
    widget()->resize(room.width(), std::max(room.height(), heightForWidth(room.width())));
}

void settleLayouts() {
    // Each round carries a change one widget further up.
    constexpr int deepestNesting = 12;
    for (int round = 0; round < deepestNesting; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

} // namespace orvel
