/*
 * Draws and drives a horizontal slider on top of QAbstractSlider, which keeps the range, the value
 * and the thumb's position. Mouse events are turned into positions here, while arrow keys are left
 * to the base class; both end in its `actionTriggered`, which leads to the owner's callback.
 * Painting and mouse handling must use the same inset at the ends, or the thumb would slip from
 * under the pointer.
 */
#include "views/kit/controls/slider.h"

#include "views/kit/theme/painting.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace orvel {

namespace {
constexpr int leastDotSpacing = 16;

struct Look {
    /// The radius of the halo, for which the ends leave room.
    int endInset;
    double thumbRadius;
    double trackRadius;
    double restOpacity;
};

constexpr Look lookOf(bool slim) {
    return slim ? Look{14, 6, 1.5, 0.15} : Look{18, 10, 3, 0.2};
}

QRectF discAt(QPointF centre, double radius) {
    return {centre - QPointF(radius, radius), centre + QPointF(radius, radius)};
}
} // namespace

Slider::Slider(const Options& options) : _color(options.color), _slim(options.slim) {
    setOrientation(Qt::Horizontal);
    setRange(options.minimum, options.maximum);
    setValue(options.value);
    setToolTip(options.tooltip);
    setAccessibleName(options.tooltip);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (options.onChanged) {
        // `setValue` does not emit this signal, and a drag or key emits it before the base class
        // takes the new position over as its value. The value is therefore set first, so that the
        // callback finds it current. A key pressed at the end of the range moves nothing and is
        // not reported.
        connect(this, &Slider::actionTriggered, this, [this, onChanged = options.onChanged] {
            if (sliderPosition() != value()) {
                setValue(sliderPosition());
                onChanged(value());
            }
        });
    }
}

void Slider::setColor(const QColor& color) {
    _color = color;
    update();
}

// A slim slider 200 wide has 200 - 28 = 172 to move in: in a range of 0 to 100, the value 50 lies
// at 14 + 86 = 100.
QPointF Slider::pointOf(int value) const {
    const int endInset = lookOf(_slim).endInset;
    const int along = QStyle::sliderPositionFromValue(minimum(), maximum(), value,
                                                      width() - 2 * endInset, isRightToLeft());
    return {static_cast<double>(endInset + along), height() / 2.0};
}

void Slider::paintEvent(QPaintEvent*) {
    const QColor color =
        isEnabled() ? _color : mixed(colors::surface, colors::onSurface, opacity::disabled);
    const QPointF thumb = pointOf(sliderPosition());
    const Look look = lookOf(_slim);
    // In a mirrored layout the end lies left of the start, hence `normalized`.
    const auto trackTo = [&](QPointF end) {
        return QRectF(pointOf(minimum()), end).normalized() + (QMarginsF() + look.trackRadius);
    };
    QPainter painter(this);
    drawBox(painter, trackTo(pointOf(maximum())),
            {.color = faded(color, look.restOpacity), .radius = fullyRound});
    drawBox(painter, trackTo(thumb), {.color = color, .radius = fullyRound});
    // A width of 200 has room for the dots of 12 steps (192), not of 13 (208).
    if (qint64{maximum() - minimum()} * leastDotSpacing <= width()) {
        for (int step = minimum(); step <= maximum(); ++step) {
            drawBox(painter, discAt(pointOf(step), 1),
                    {.color = step <= sliderPosition() ? colors::onPrimary : color,
                     .radius = fullyRound});
        }
    }
    if (isEnabled() && (underMouse() || hasFocus() || isSliderDown())) {
        drawBox(painter, discAt(thumb, look.endInset),
                {.color = faded(color, opacity::press),
                 .radius = fullyRound,
                 .border = hasFocus() ? colors::onSurface : QColor(),
                 .borderWidth = 2});
    }
    drawBox(painter, discAt(thumb, look.thumbRadius), {.color = color, .radius = fullyRound});
}

void Slider::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Must come first: `mouseMoveEvent`, which brings the thumb to the press, does nothing
        // until the slider is down.
        setSliderDown(true);
        mouseMoveEvent(event);
    }
}

void Slider::mouseMoveEvent(QMouseEvent* event) {
    if (isSliderDown()) {
        const int endInset = lookOf(_slim).endInset;
        // The reverse of `pointOf`. A pointer beyond either inset gives the nearest end of the
        // range.
        setSliderPosition(QStyle::sliderValueFromPosition(minimum(), maximum(),
                                                          event->pos().x() - endInset,
                                                          width() - 2 * endInset, isRightToLeft()));
    }
}

void Slider::mouseReleaseEvent(QMouseEvent* event) {
    // A click of another button on the way does not let go of the thumb.
    if (event->button() != Qt::LeftButton) {
        return;
    }
    setSliderDown(false);
    // Letting go moves nothing, so the halo needs a repaint of its own to fade.
    update();
}

void Slider::wheelEvent(QWheelEvent* event) {
    // Scrolling past a slider must not change it.
    event->ignore();
}

} // namespace orvel
