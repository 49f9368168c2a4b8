/*
 * Mirrors the hidden vertical bar of a scroll area in a thin bar laid over it. The hidden bar
 * keeps the true range and value; values pass both ways, while range and geometry come from the
 * area through place. Actions on either bar, and scroll events caught by the filter, feed one
 * timer that marks where the user's scrolling starts and ends.
 */
#include "views/kit/layout/thin_scroll_bar.h"

#include "views/kit/input/drag_scrolling.h"
#include "views/kit/theme/painting.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <algorithm>

namespace orvel {

namespace {
constexpr double leastThumbLength = 32;
constexpr std::chrono::milliseconds restAfter{200};
} // namespace

ThinScrollBar::ThinScrollBar(QAbstractScrollArea& area)
    : QScrollBar(Qt::Vertical, &area), _area(area) {
    // The bar paints only its thumb, so Qt must paint what lies behind it first.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAttribute(Qt::WA_Hover);
    setContextMenuPolicy(Qt::NoContextMenu);
    area.setFrameShape(QFrame::NoFrame);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.viewport()->setAutoFillBackground(false);
    setDragScroll(area, DragScroll::ByFinger);
    setDragScroll(*this, DragScroll::Never);
    area.installEventFilter(this);
    area.viewport()->installEventFilter(this);

    QScrollBar* source = area.verticalScrollBar();
    source->setSingleStep(wheelStep);
    setSingleStep(wheelStep);
    connect(source, &QScrollBar::rangeChanged, this, &ThinScrollBar::place);
    connect(source, &QScrollBar::valueChanged, this, &QScrollBar::setValue);
    // The two connections do not loop: setValue emits nothing when the value stays the same.
    connect(this, &QScrollBar::valueChanged, source, &QScrollBar::setValue);
    // Qt emits actionTriggered for wheel, keys and dragging but not for setValue, which keeps
    // scrolling by the program out.
    connect(source, &QScrollBar::actionTriggered, this, &ThinScrollBar::noteUserScroll);
    connect(this, &QScrollBar::actionTriggered, this, &ThinScrollBar::noteUserScroll);

    _rest.setSingleShot(true);
    _rest.setInterval(restAfter);
    connect(&_rest, &QTimer::timeout, this, &ThinScrollBar::userScrollEnded);
    place();
}

bool ThinScrollBar::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange) {
        place();
    } else if (event->type() == QEvent::Scroll) {
        noteUserScroll();
    }
    return false;
}

void ThinScrollBar::place() {
    const QScrollBar* source = _area.verticalScrollBar();
    {
        // Clamping the old value to a new range must not write back to the source.
        const QSignalBlocker onlyMirroring(this);
        setRange(source->minimum(), source->maximum());
        setValue(source->value());
    }
    setGeometry(QStyle::visualRect(_area.layoutDirection(), _area.rect(),
                                   {_area.width() - barWidth, 2, barWidth, _area.height() - 4}));
    setVisible(maximum() > minimum());
}

void ThinScrollBar::noteUserScroll() {
    // Each call restarts the wait, so calls at 0, 100 and 250 ms give one start at 0 and one end
    // at about 450.
    if (!_rest.isActive()) {
        emit userScrollStarted();
    }
    _rest.start();
}

// With a bar 396 high, a page of 400 and a range of 400, the thumb is 396 * 400 / 800 = 198 long,
// and at value 200 its top is at 99. A range of at least 1 avoids a division by zero.
QRectF ThinScrollBar::thumb() const {
    const double range = std::max(1, maximum() - minimum());
    const double page = _area.viewport()->height();
    const double length = std::max(leastThumbLength, height() * page / (range + page));
    return {0, (height() - length) * (value() - minimum()) / range, static_cast<double>(width()),
            length};
}

void ThinScrollBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool active = underMouse() || isSliderDown();
    const double inset = active ? 1 : 3;
    drawBox(painter, thumb().adjusted(inset, 0, -inset, 0),
            {.color = ink(active ? 0.45 : 0.22), .radius = fullyRound});
}

void ThinScrollBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const QRectF handle = thumb();
        // A press on the thumb keeps the grabbed point under the pointer; one beside it centres
        // the thumb there, as far as the ends allow.
        _grabOffset = handle.contains(event->position()) ? event->position().y() - handle.top()
                                                         : handle.height() / 2;
        setSliderDown(true);
        // Must follow setSliderDown, as a move is ignored while the slider is up.
        mouseMoveEvent(event);
    }
}

void ThinScrollBar::mouseMoveEvent(QMouseEvent* event) {
    if (isSliderDown()) {
        // The inverse of thumb: the wanted top, within the travel left beside the thumb, becomes a
        // value, and Qt holds positions beyond the ends to the minimum or maximum.
        setSliderPosition(QStyle::sliderValueFromPosition(
            minimum(), maximum(), qRound(event->position().y() - _grabOffset),
            qRound(height() - thumb().height())));
    }
}

void ThinScrollBar::mouseReleaseEvent(QMouseEvent* event) {
    // A click of another button on the way does not let go of the thumb.
    if (event->button() != Qt::LeftButton) {
        return;
    }
    setSliderDown(false);
    update();
}

} // namespace orvel
