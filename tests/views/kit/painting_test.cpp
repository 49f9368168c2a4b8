#include "views/kit/theme/icon.h"
#include "views/kit/theme/painting.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

namespace orvel {
namespace {

constexpr QColor cardColor{0xEF, 0xF5, 0xF2};
constexpr QColor borderColor{0xBE, 0xC9, 0xC6};

/// A page of `ratio` device pixels to the logical one, painted by `paint`.
QImage painted(double ratio, const std::function<void(QPainter&)>& paint) {
    QImage image(QSize(360, 200) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    return image;
}

/// The largest difference of one colour channel between the two images.
int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* left = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* right = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            largest = std::max({largest, std::abs(qRed(left[x]) - qRed(right[x])),
                                std::abs(qGreen(left[x]) - qGreen(right[x])),
                                std::abs(qBlue(left[x]) - qBlue(right[x]))});
        }
    }
    return largest;
}

TEST(Painting, ShadowsDrawnInPiecesLookLikeTheirLayersAtEveryScale) {
    struct Case {
        QRectF box;
        double radius;
        int spread;
    };
    const Case cases[] = {{{20, 20, 300, 120}, 12, 2},
                          {{13.5, 7.25, 260, 61.5}, 12, 6},
                          {{40, 30, 200, 40}, 8, 4},
                          // Too small for pieces, and fully round: drawn in layers.
                          {{30, 30, 40, 40}, fullyRound, 3}};
    for (const double ratio : {1.0, 1.5, 2.0}) {
        for (const auto& [box, radius, spread] : cases) {
            const Decoration card{.color = cardColor, .radius = radius, .border = borderColor};
            const QImage layers = painted(ratio, [&](QPainter& painter) {
                drawShadowLayers(painter, box, radius, spread);
                drawBox(painter, box, card);
            });
            const QImage shadow = painted(ratio, [&](QPainter& painter) {
                drawShadow(painter, box, radius, spread);
                drawBox(painter, box, card);
            });
            const QImage raised = painted(
                ratio, [&](QPainter& painter) { drawRaisedBox(painter, box, card, spread); });
            EXPECT_LE(largestDifference(shadow, layers), 2) << ratio << " " << box.width();
            EXPECT_LE(largestDifference(raised, layers), 2) << ratio << " " << box.width();

            // An outline alone lets the ground show through its middle, never a fill of its own.
            const Decoration outline{.radius = radius, .border = borderColor};
            const QImage outlineApart = painted(ratio, [&](QPainter& painter) {
                drawShadow(painter, box, radius, spread);
                drawBox(painter, box, outline);
            });
            const QImage outlineRaised = painted(
                ratio, [&](QPainter& painter) { drawRaisedBox(painter, box, outline, spread); });
            EXPECT_LE(largestDifference(outlineRaised, outlineApart), 2)
                << ratio << " " << box.width();
        }
    }
}

TEST(Painting, ABorderIsTheLineThatAPenWouldDraw) {
    const QRectF box(10.5, 12, 300, 90);
    for (const double ratio : {1.0, 1.5, 2.0}) {
        for (const double width : {1.0, 2.0}) {
            const QImage filled = painted(ratio, [&](QPainter& painter) {
                drawBox(painter, box,
                        {.color = cardColor,
                         .radius = 12,
                         .border = borderColor,
                         .borderWidth = width});
            });
            const QImage stroked = painted(ratio, [&](QPainter& painter) {
                QPainterPath shape;
                shape.addRoundedRect(box, 12, 12);
                painter.fillPath(shape, cardColor);
                const double inset = width / 2;
                QPainterPath line;
                line.addRoundedRect(box.adjusted(inset, inset, -inset, -inset), 12 - inset,
                                    12 - inset);
                painter.strokePath(line, QPen(borderColor, width));
            });
            // A hairline pen shades its curves by its own rule, a few levels off the true
            // coverage; a border a pixel out of place would differ by about 50.
            EXPECT_LE(largestDifference(filled, stroked), 20) << ratio << " " << width;
        }
    }
}

TEST(Painting, SmallBoxesCopiedFromAPictureLookPaintedAfresh) {
    struct Case {
        QRectF box;
        Decoration decoration;
    };
    const Case cases[] = {
        {{10, 10, 40, 40}, {.color = faded(colors::pink, 0.15), .radius = fullyRound}},
        {{20.5, 11.25, 40, 40}, {.color = colors::pink, .radius = fullyRound}},
        {{7.75, 30, 96, 32}, {.color = cardColor, .radius = 8, .border = borderColor}},
        {{30, 12.5, 48, 24}, {.radius = 12, .border = colors::primary, .borderWidth = 2}},
    };
    for (const double ratio : {1.0, 1.5, 2.0}) {
        for (const auto& [box, decoration] : cases) {
            const QImage copied =
                painted(ratio, [&](QPainter& painter) { drawBox(painter, box, decoration); });
            // Turned by a hair, the painter paints the box itself, shading its edges a few levels
            // apart; a box half a pixel out of place would differ by a hundred.
            const QImage fresh = painted(ratio, [&](QPainter& painter) {
                painter.rotate(0.001);
                drawBox(painter, box, decoration);
            });
            EXPECT_LE(largestDifference(copied, fresh), 5) << ratio << " " << box.x();
        }
    }
}

// An icon whose arrow points along the reading direction, or whose lines start where a line of
// text does, turns round for right-to-left, and so does a question mark, which Arabic writes
// turned; a transport control's does not, nor one that shows figures, which would read backwards.
TEST(Painting, MirrorsTheIconsThatPointAlongTheReadingDirection) {
    const std::pair<Icon, bool> cases[] = {
        {Icon::DriveFileMove, true}, {Icon::ArrowBack, true},           {Icon::ChevronRight, true},
        {Icon::LabelOutlined, true}, {Icon::PlaylistAdd, true},         {Icon::ShortText, true},
        {Icon::HelpOutline, true},   {Icon::FormatListNumbered, false}, {Icon::FirstPage, false},
        {Icon::PlayArrow, false}};
    for (const auto& [icon, mirrors] : cases) {
        const auto drawn = [icon](Qt::LayoutDirection direction) {
            return painted(1, [icon, direction](QPainter& painter) {
                painter.setLayoutDirection(direction);
                drawIcon(painter, QRectF(0, 0, 48, 48), icon, Qt::black, 48);
            });
        };
        const QImage forwards = drawn(Qt::LeftToRight);
        const QImage backwards = drawn(Qt::RightToLeft);
        const QImage turned = forwards.copy(0, 0, 48, 48).mirrored(true, false);
        EXPECT_EQ(largestDifference(backwards.copy(0, 0, 48, 48),
                                    mirrors ? turned : forwards.copy(0, 0, 48, 48)),
                  0)
            << static_cast<int>(icon);
        EXPECT_EQ(largestDifference(forwards, backwards) > 0, mirrors) << static_cast<int>(icon);
    }
}

} // namespace
} // namespace orvel
