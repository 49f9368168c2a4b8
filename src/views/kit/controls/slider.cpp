#include "views/kit/controls/slider.h"

#include "views/kit/theme/painting.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace orvel {

namespace {
constexpr int endInset = 18;
constexpr int leastDotSpacing = 16;

QRectF discAt(QPointF centre, double radius) {
    return {centre - QPointF(radius, radius), centre + QPointF(radius, radius)};
}
} // namespace

Slider::Slider(const Options& options) : _color(options.color) {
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
        connect(this, &Slider::actionTriggered, this, [this, onChanged = options.onChanged] {
            if (sliderPosition() != value()) {
                setValue(sliderPosition());
                onChanged(value());
            }
        });
    }
}

QPointF Slider::pointOf(int value) const {
    const int along = QStyle::sliderPositionFromValue(minimum(), maximum(), value,
                                                      width() - 2 * endInset, isRightToLeft());
    return {static_cast<double>(endInset + along), height() / 2.0};
}

void Slider::paintEvent(QPaintEvent*) {
    const QColor color =
        isEnabled() ? _color : mixed(colors::surface, colors::onSurface, opacity::disabled);
    const QPointF thumb = pointOf(sliderPosition());
    const auto trackTo = [this](QPointF end) {
        return QRectF(pointOf(minimum()), end).normalized().adjusted(-3, -3, 3, 3);
    };
    QPainter painter(this);
    drawBox(painter, trackTo(pointOf(maximum())),
            {.color = faded(color, 0.2), .radius = fullyRound});
    drawBox(painter, trackTo(thumb), {.color = color, .radius = fullyRound});
    if (qint64{maximum() - minimum()} * leastDotSpacing <= width()) {
        for (int step = minimum(); step <= maximum(); ++step) {
            drawBox(painter, discAt(pointOf(step), 1),
                    {.color = step <= sliderPosition() ? colors::onPrimary : color,
                     .radius = fullyRound});
        }
    }
    if (isEnabled() && (underMouse() || hasFocus() || isSliderDown())) {
        drawBox(painter, discAt(thumb, endInset),
                {.color = faded(color, opacity::press),
                 .radius = fullyRound,
                 .border = hasFocus() ? colors::onSurface : QColor(),
                 .borderWidth = 2});
    }
    drawBox(painter, discAt(thumb, 10), {.color = color, .radius = fullyRound});
}

void Slider::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        setSliderDown(true);
        mouseMoveEvent(event);
    }
}

void Slider::mouseMoveEvent(QMouseEvent* event) {
    if (isSliderDown()) {
        setSliderPosition(QStyle::sliderValueFromPosition(minimum(), maximum(),
                                                          event->pos().x() - endInset,
                                                          width() - 2 * endInset, isRightToLeft()));
    }
}

void Slider::mouseReleaseEvent(QMouseEvent*) {
    setSliderDown(false);
    update();
}

void Slider::wheelEvent(QWheelEvent* event) {
    // Scrolling past a slider must not change it.
    event->ignore();
}

} // namespace orvel
