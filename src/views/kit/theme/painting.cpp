#include "views/kit/theme/painting.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>
#include <QWidget>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <optional>

namespace orvel {

namespace {

constexpr double accentWidth = 4;

QPainterPath roundedPath(const QRectF& rect, double radius) {
    const double fitted = std::max(0.0, std::min({radius, rect.width() / 2, rect.height() / 2}));
    QPainterPath path;
    path.addRoundedRect(rect, fitted, fitted);
    return path;
}

/// Boxes up to this many logical pixels a side are painted once and then copied. The raster engine
/// spreads the filling of any shape taller than a few dozen lines over threads, which costs a small
/// badge or chip far more than its pixels do.
constexpr double smallBoxSide = 64;

/// Where `position` falls between two device pixels, in eighths: finer makes no visible difference.
int eighthsPast(double position) {
    return int(std::lround((position - std::floor(position)) * 8));
}

/// The scale of a painter on pixels that only scales and moves alike in both directions; none
/// otherwise, and for a device that keeps shapes, where a copied picture would lose sharpness.
std::optional<double> evenScaleOf(const QPainter& painter) {
    const QPaintEngine* engine = painter.paintEngine();
    const QTransform& toDevice = painter.deviceTransform();
    const double scale = toDevice.m11();
    if (engine && engine->type() == QPaintEngine::Raster &&
        toDevice.type() <= QTransform::TxScale && scale > 0 &&
        qFuzzyCompare(scale, toDevice.m22())) {
        return scale;
    }
    return std::nullopt;
}

void paintBox(QPainter& painter, const QRectF& rect, const Decoration& decoration) {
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
        // The border is filled as a ring rather than stroked: the raster engine strokes an
        // antialiased curve about ten times slower than it fills one, and every card has a border.
        const double width = decoration.borderWidth;
        const QRectF inner = rect.adjusted(width, width, -width, -width);
        QPainterPath ring = shape;
        if (!inner.isEmpty()) {
            ring.addPath(roundedPath(inner, decoration.radius - width));
            ring.setFillRule(Qt::OddEvenFill);
        }
        painter.fillPath(ring, decoration.border);
    }
}

/// The name of a painted picture in the pixmap cache: its kind, then the bits of the numbers
/// that make it. Formatting them as text would cost more than copying the picture.
QString pictureKey(QStringView kind, std::initializer_list<double> values) {
    QString key(kind.size() + qsizetype(values.size() * sizeof(double) / sizeof(QChar)),
                Qt::Uninitialized);
    std::copy(kind.begin(), kind.end(), key.begin());
    std::memcpy(key.data() + kind.size(), std::data(values), values.size() * sizeof(double));
    return key;
}

quint32 rgbaOf(const QColor& color) {
    return color.isValid() ? color.rgba() : 0;
}

bool drawSmallBox(QPainter& painter, const QRectF& rect, const Decoration& decoration) {
    const QTransform& toDevice = painter.deviceTransform();
    const auto scale = evenScaleOf(painter);
    if (!scale || rect.width() > smallBoxSide || rect.height() > smallBoxSide || rect.isEmpty() ||
        decoration.accent.isValid() ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver) {
        return false;
    }
    const QRectF device = toDevice.mapRect(rect);
    const int phaseLeft = eighthsPast(device.left());
    const int phaseTop = eighthsPast(device.top());
    const int left = int(std::floor(device.left()));
    const int top = int(std::floor(device.top()));
    const QSize size(int(std::ceil(phaseLeft / 8.0 + device.width())),
                     int(std::ceil(phaseTop / 8.0 + device.height())));
    const QString key = pictureKey(
        u"orvel-box:", {rect.width(), rect.height(), *scale, double(phaseLeft), double(phaseTop),
                        double(rgbaOf(decoration.color)), decoration.radius,
                        double(rgbaOf(decoration.border)), decoration.borderWidth});
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter picture(&image);
        picture.setRenderHint(QPainter::Antialiasing);
        picture.translate(phaseLeft / 8.0, phaseTop / 8.0);
        picture.scale(*scale, *scale);
        paintBox(picture, QRectF(QPointF(), rect.size()), decoration);
        picture.end();
        pixmap = QPixmap::fromImage(std::move(image));
        QPixmapCache::insert(key, pixmap);
    }
    painter.drawPixmap(toDevice.inverted().mapRect(QRectF(QPointF(left, top), QSizeF(size))),
                       pixmap, QRectF(QPointF(), QSizeF(size)));
    return true;
}

} // namespace

void drawBox(QPainter& painter, const QRectF& rect, const Decoration& decoration) {
    painter.setRenderHint(QPainter::Antialiasing);
    const bool visible = decoration.color.isValid() || decoration.accent.isValid() ||
                         (decoration.border.isValid() && decoration.borderWidth > 0);
    if (visible && !drawSmallBox(painter, rect, decoration)) {
        paintBox(painter, rect, decoration);
    }
}

void drawShadowLayers(QPainter& painter, const QRectF& rect, double radius, int spread) {
    for (int step = 1; step <= spread; ++step) {
        drawBox(painter, rect.adjusted(-step, -step / 2.0, step, step),
                {.color = faded(colors::black, 0.22 * (spread + 1 - step) / (spread * spread)),
                 .radius = radius + step});
    }
}

namespace {

/// Device pixels of a shadow's template between its corners, where its edges are the same all
/// along.
constexpr int shadowTemplateMiddle = 2;

/// Where a box's outer edge falls between two device pixels, in eighths, counted from the pixel
/// it begins in or, `fromBelow` false, to the one it ends in.
int phaseOf(double devicePosition, bool fromBelow) {
    const double phase = fromBelow ? devicePosition - std::floor(devicePosition)
                                   : std::ceil(devicePosition) - devicePosition;
    return int(std::lround(phase * 8));
}

/// The device pixels of a shadow's template: its outer edges at the given phases, and corners that
/// reach past where its box's corners end.
struct ShadowTemplate {
    int left = 0, right = 0, top = 0, bottom = 0;
    int phaseLeft = 0, phaseRight = 0, phaseTop = 0, phaseBottom = 0;

    [[nodiscard]] int width() const { return left + shadowTemplateMiddle + right; }
    [[nodiscard]] int height() const { return top + shadowTemplateMiddle + bottom; }
};

/// The layers of a shadow around the smallest box whose edges have a straight part, and the box
/// itself when one is given, painted once per shape, scale and phase.
QPixmap shadowPixels(const ShadowTemplate& pieces, double radius, int spread, double scale,
                     const Decoration* box) {
    const QString key = pictureKey(
        u"orvel-shadow:",
        {radius, double(spread), scale, double(pieces.phaseLeft), double(pieces.phaseRight),
         double(pieces.phaseTop), double(pieces.phaseBottom), double(box ? rgbaOf(box->color) : 0),
         double(box ? rgbaOf(box->border) : 0), box ? box->borderWidth : -1});
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap)) {
        return pixmap;
    }
    QImage image(pieces.width(), pieces.height(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(scale, scale);
    const QRectF outer(QPointF(pieces.phaseLeft / 8.0, pieces.phaseTop / 8.0),
                       QPointF(pieces.width() - pieces.phaseRight / 8.0,
                               pieces.height() - pieces.phaseBottom / 8.0));
    const QRectF inner = QRectF(outer.topLeft() / scale, outer.bottomRight() / scale)
                             .adjusted(spread, spread / 2.0, -spread, -spread);
    drawShadowLayers(painter, inner, radius, spread);
    if (box) {
        drawBox(painter, inner, *box);
    }
    painter.end();
    pixmap = QPixmap::fromImage(std::move(image));
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

/// Draws the shadow, and the box when one is given, as nine pieces of one template; false when the
/// box is too small or the painter turns or skews. The shadow of a long box is the same all along
/// its edges and under its middle nothing of it shows, while filling each layer anew costs a
/// translucent pass over the whole box, for every card on the screen in every frame.
bool drawInPieces(QPainter& painter, const QRectF& rect, double radius, int spread,
                  const Decoration* box) {
    const QTransform& toDevice = painter.deviceTransform();
    const auto evenScale = evenScaleOf(painter);
    if (!evenScale || 2 * radius > rect.width() || 2 * radius > rect.height()) {
        return false;
    }
    const double scale = *evenScale;
    const QRectF outer = rect.adjusted(-spread, -spread / 2.0, spread, spread);
    const QRectF device = toDevice.mapRect(outer);
    const int left = int(std::floor(device.left()));
    const int right = int(std::ceil(device.right()));
    const int top = int(std::floor(device.top()));
    const int bottom = int(std::ceil(device.bottom()));
    ShadowTemplate pieces{.phaseLeft = phaseOf(device.left(), true),
                          .phaseRight = phaseOf(device.right(), false),
                          .phaseTop = phaseOf(device.top(), true),
                          .phaseBottom = phaseOf(device.bottom(), false)};
    // Each corner reaches from the outer edge to where the box's rounding ends; the top one also
    // holds the top's narrower spread, as the layers stand lower than they are wide.
    const double corner = scale * (spread + radius);
    pieces.left = int(std::ceil(pieces.phaseLeft / 8.0 + corner));
    pieces.right = int(std::ceil(pieces.phaseRight / 8.0 + corner));
    pieces.top = int(std::ceil(pieces.phaseTop / 8.0 + corner));
    pieces.bottom = int(std::ceil(pieces.phaseBottom / 8.0 + corner));
    if (right - pieces.right < left + pieces.left || bottom - pieces.bottom < top + pieces.top) {
        return false;
    }
    const QPixmap pixels = shadowPixels(pieces, radius, spread, scale, box);
    const int columns[] = {0, pieces.left, pieces.left + shadowTemplateMiddle, pieces.width()};
    const int rows[] = {0, pieces.top, pieces.top + shadowTemplateMiddle, pieces.height()};
    const int targetColumns[] = {left, left + pieces.left, right - pieces.right, right};
    const int targetRows[] = {top, top + pieces.top, bottom - pieces.bottom, bottom};
    const QTransform toLogical = toDevice.inverted();
    const auto cell = [&](int column, int row) {
        return toLogical.mapRect(QRectF(QPointF(targetColumns[column], targetRows[row]),
                                        QPointF(targetColumns[column + 1], targetRows[row + 1])));
    };
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            if (row == 1 && column == 1) {
                continue;
            }
            const QRectF source(QPointF(columns[column], rows[row]),
                                QPointF(columns[column + 1], rows[row + 1]));
            if (const QRectF target = cell(column, row); !target.isEmpty()) {
                painter.drawPixmap(target, pixels, source);
            }
        }
    }
    if (box) {
        // An opaque box hides its shadow: its middle is its colour alone.
        painter.fillRect(cell(1, 1), box->color);
    }
    painter.restore();
    return true;
}

} // namespace

void drawShadow(QPainter& painter, const QRectF& rect, double radius, int spread) {
    if (spread > 0 && !drawInPieces(painter, rect, radius, spread, nullptr)) {
        drawShadowLayers(painter, rect, radius, spread);
    }
}

void drawRaisedBox(QPainter& painter, const QRectF& rect, const Decoration& decoration,
                   int spread) {
    // Only an opaque fill may stand in for the shadow under the middle: an invalid colour reads as
    // opaque black.
    const bool plain = spread > 0 && decoration.color.isValid() &&
                       decoration.color.alpha() == 255 && !decoration.accent.isValid() &&
                       decoration.radius >= decoration.borderWidth;
    if (!plain || !drawInPieces(painter, rect, decoration.radius, spread, &decoration)) {
        drawShadow(painter, rect, decoration.radius, spread);
        drawBox(painter, rect, decoration);
    }
}

void drawLineRun(QPainter& painter, const LineRun& run) {
    // A painter pays for every row that it fills: the lines, all of one height, are drawn into one
    // row of device pixels, from the left edge of the device, which is then stretched to their
    // height.
    const QTransform toDevice = painter.transform();
    const double ratio = painter.device()->devicePixelRatioF();
    const int pixels = qCeil(toDevice.map(QPointF(run.right, 0)).x() * ratio);
    if (run.xs.isEmpty() || pixels <= 0 || !(run.height > 0)) {
        return;
    }
    QImage row(pixels, 1, QImage::Format_ARGB32_Premultiplied);
    row.setDevicePixelRatio(ratio);
    row.fill(colors::transparent);
    {
        QPainter rowPainter(&row);
        rowPainter.setRenderHint(QPainter::Antialiasing);
        rowPainter.translate(toDevice.dx(), 0);
        for (const double x : run.xs) {
            rowPainter.fillRect(QRectF(x - run.width / 2, 0, run.width, 1), run.color);
        }
    }
    painter.save();
    painter.resetTransform();
    painter.drawImage(QRectF(0, toDevice.map(QPointF(0, run.top)).y(), pixels / ratio, run.height),
                      row, QRectF(0, 0, pixels, 1));
    painter.restore();
}

void drawFocusRing(QPainter& painter, const QRectF& rect, double radius, const QColor& color) {
    drawBox(painter, rect, {.radius = radius, .border = color, .borderWidth = 2});
}

void drawControlFocus(QPainter& painter, const QRectF& rect, double radius, const QColor& ring) {
    // A colour faded to show a state still marks the focus at full strength.
    QColor solid = ring;
    solid.setAlpha(255);
    constexpr int lightFrom = 128;
    const bool isLight = qGray(solid.rgb()) >= lightFrom;
    drawFocusRing(painter, rect, radius, solid);
    drawBox(painter, rect.adjusted(2, 2, -2, -2),
            {.radius = std::max(0.0, radius - 2),
             .border = isLight ? colors::onSurface : colors::white});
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

QPointF onPixelGrid(const QPainter& painter, const QPointF& point) {
    const double ratio = painter.device()->devicePixelRatioF();
    const QPointF device = painter.transform().map(point) * ratio;
    const QPointF corner(std::round(device.x()), std::round(device.y()));
    return painter.transform().inverted().map(corner / ratio);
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
