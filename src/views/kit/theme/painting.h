#pragma once

#include "views/kit/theme/colors.h"

#include <QList>
#include <QRectF>

class QPainter;

namespace orvel {

/// A radius that rounds the ends of any box fully.
inline constexpr double fullyRound = 1000;

/// The look of a box. Colours that are left out are not drawn.
struct Decoration {
    QColor color;
    double radius = 0;
    QColor border;
    double borderWidth = 1;
    /// A bar of 4 pixels along the start edge.
    QColor accent;

    bool operator==(const Decoration&) const = default;
};

void drawBox(QPainter& painter, const QRectF& rect, const Decoration& decoration);

/// A soft shadow around `rect`, reaching `spread` pixels beyond it. What lies under the inside of
/// `rect`, away from its corners, is left undrawn: whatever casts the shadow covers it.
void drawShadow(QPainter& painter, const QRectF& rect, double radius, int spread);
/// The same shadow drawn layer by layer over the whole of `rect`.
void drawShadowLayers(QPainter& painter, const QRectF& rect, double radius, int spread);
/// A box over its shadow, as `drawShadow` and then `drawBox` would draw them.
void drawRaisedBox(QPainter& painter, const QRectF& rect, const Decoration& decoration, int spread);

/// Vertical lines of one width and colour, as many as a long take shows at once.
struct LineRun {
    /// The x of each line's middle.
    QList<double> xs;
    double top = 0;
    double height = 0;
    double width = 1;
    QColor color;
    /// No line reaches beyond this x.
    double right = 0;
};

/// Draws the lines of `run`. The painter's transform may only move.
void drawLineRun(QPainter& painter, const LineRun& run);

/// The outline that shows where the keyboard's focus is, just inside `rect`.
void drawFocusRing(QPainter& painter, const QRectF& rect, double radius,
                   const QColor& color = colors::secondary);
/// The focus of a control drawn over its own ink: a ring in `ring` with a line of the opposite
/// lightness inside it, so that one of the two stands out on any surface.
void drawControlFocus(QPainter& painter, const QRectF& rect, double radius,
                      const QColor& ring = colors::onSurface);

/// The reading direction of the widget being painted.
[[nodiscard]] Qt::LayoutDirection directionOf(const QPainter& painter);

[[nodiscard]] QRectF centeredIn(const QRectF& rect, const QSizeF& size);

/// The corner of the device's pixels nearest to `point`, where a picture is copied rather than
/// resampled. The painter's transform may only move.
[[nodiscard]] QPointF onPixelGrid(const QPainter& painter, const QPointF& point);

/// Hands out the slices of a painted row from either end, mirrored for right-to-left.
class RowCursor {
public:
    RowCursor(const QRect& rect, Qt::LayoutDirection direction)
        : _rest(rect), _direction(direction) {}

    /// Takes `width` pixels off the start, then drops `gap` more.
    QRect takeStart(int width, int gap = 0) {
        return take(width, gap, _direction != Qt::RightToLeft);
    }
    QRect takeEnd(int width, int gap = 0) {
        return take(width, gap, _direction == Qt::RightToLeft);
    }

    [[nodiscard]] QRect rest() const { return _rest; }

private:
    QRect take(int width, int gap, bool fromLeft);

    QRect _rest;
    Qt::LayoutDirection _direction;
};

} // namespace orvel
