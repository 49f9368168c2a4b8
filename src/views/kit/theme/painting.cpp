#include "views/kit/theme/painting.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <algorithm>

namespace orvel {

namespace {

constexpr double accentWidth = 4;

QPainterPath roundedPath(const QRectF& rect, double radius) {
    const double fitted = std::max(0.0, std::min({radius, rect.width() / 2, rect.height() / 2}));
    QPainterPath path;
    path.addRoundedRect(rect, fitted, fitted);
    return path;
}

} // namespace

void drawBox(QPainter& painter, const QRectF& rect, const Decoration& decoration) {
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = roundedPath(rect, decoration.radius);
    if (decoration.color.isValid()) {
        painter.fillPath(shape, decoration.color);
    }
    if (decoration.accent.isValid()) {
        const bool atRight = directionOf(painter) == Qt::RightToLeft;
        painter.save();
        painter.setClipRect(QRectF(atRight ? rect.right() - accentWidth : rect.left(), rect.top(),
                                   accentWidth, rect.height()),
                            Qt::IntersectClip);
        painter.fillPath(shape, decoration.accent);
        painter.restore();
    }
    if (decoration.border.isValid() && decoration.borderWidth > 0) {
        const double inset = decoration.borderWidth / 2;
        painter.strokePath(
            roundedPath(rect.adjusted(inset, inset, -inset, -inset), decoration.radius - inset),
            QPen(decoration.border, decoration.borderWidth));
    }
}

void drawShadow(QPainter& painter, const QRectF& rect, double radius, int spread) {
    for (int step = 1; step <= spread; ++step) {
        drawBox(painter, rect.adjusted(-step, -step / 2.0, step, step),
                {.color = faded(colors::black, 0.22 * (spread + 1 - step) / (spread * spread)),
                 .radius = radius + step});
    }
}

void drawFocusRing(QPainter& painter, const QRectF& rect, double radius, const QColor& color) {
    drawBox(painter, rect, {.radius = radius, .border = color, .borderWidth = 2});
}

Qt::LayoutDirection directionOf(const QPainter& painter) {
    const auto* widget = dynamic_cast<const QWidget*>(painter.device());
    return widget ? widget->layoutDirection() : painter.layoutDirection();
}

QRectF centeredIn(const QRectF& rect, const QSizeF& size) {
    return {rect.topLeft() + QPointF(std::round((rect.width() - size.width()) / 2),
                                     std::round((rect.height() - size.height()) / 2)),
            size};
}

QRect RowCursor::take(int width, int gap, bool fromLeft) {
    const int taken = std::clamp(width, 0, std::max(0, _rest.width()));
    const int dropped = std::min(taken + gap, _rest.width());
    const QRect slice(fromLeft ? _rest.left() : _rest.right() + 1 - taken, _rest.top(), taken,
                      _rest.height());
    _rest.adjust(fromLeft ? dropped : 0, 0, fromLeft ? 0 : -dropped, 0);
    return slice;
}

} // namespace orvel
