/*
 * Paints the download state at the end of a catalogue row in one of three forms: an upgrade icon,
 * a progress ring, or a pair of icons above a size. Nothing is kept here between calls; the caller
 * supplies the spinner's time and the memo for the size text. Drawing and the tap target centre a
 * band of the same height in the cell.
 */
#include "screens/get_content/download_affordance.h"

#include "screens/get_content/text_block_memo.h"

#include "views/kit/controls/progress.h"
#include "views/kit/theme/icon.h"
#include "views/kit/theme/painting.h"
#include "views/kit/theme/text_block.h"

#include <QPainter>

namespace orvel {
namespace {

constexpr int typeIconSize = 18;
constexpr int glyphSize = 16;
constexpr int columnHeight = 48;
constexpr int ringSide = 48;
constexpr int ringInset = 8;
constexpr double ringStroke = 3;

const QColor& grey() {
    return colors::outline;
}

const QColor& green() {
    return colors::green700;
}

// The ring is 32 across, the 48 square less 8 on each side, and the glyph is centred in the same
// square. Without a known progress a spinner takes the ring's place.
void drawRing(QPainter& painter, const QRect& cell, const Affordance& affordance,
              std::chrono::milliseconds spinnerTime) {
    const QRectF square = centeredIn(cell, QSizeF(ringSide, ringSide));
    const QRectF ring = square.adjusted(ringInset, ringInset, -ringInset, -ringInset);
    const QColor color = affordance.online ? colors::primary : grey();
    if (affordance.progress) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(faded(color, 0.2), ringStroke));
        painter.drawEllipse(ring);
        painter.setPen(QPen(color, ringStroke, Qt::SolidLine, Qt::RoundCap));
        // Qt counts angles in sixteenths of a degree, anticlockwise when positive. Progress 0.25
        // gives -1440, a quarter turn clockwise from the top, where 90 * 16 starts it. The clamp
        // keeps a value outside 0 to 1 from drawing a backward or repeated arc.
        const int span = static_cast<int>(-std::clamp(*affordance.progress, 0.0, 1.0) * 360 * 16);
        painter.drawArc(ring, 90 * 16, span);
        painter.restore();
    } else {
        drawSpinner(painter, ring, color, ringStroke, spinnerTime);
    }
    drawIcon(painter, square, affordance.glyph.value_or(affordance.typeIcon), color, glyphSize);
}

/// Of the memo's places, the one of size texts.
constexpr int sizePlace = 100;

void drawGlyphRow(QPainter& painter, const QRect& cell, const Affordance& affordance,
                  const TextBlockMemo& texts) {
    // These values stand for the states without a case of their own in the switch.
    Icon glyph = Icon::Download;
    QColor typeColor = colors::primary;
    QColor glyphColor = colors::primary;
    switch (affordance.state) {
    case AffordanceState::partial:
        glyph = Icon::Contrast;
        glyphColor = green();
        break;
    case AffordanceState::done:
        glyph = Icon::CheckCircle;
        glyphColor = green();
        break;
    case AffordanceState::offline:
        glyph = Icon::CloudOff;
        typeColor = grey();
        glyphColor = grey();
        break;
    default:
        break;
    }
    const QRectF column = centeredIn(cell, QSizeF(cell.width(), columnHeight));
    // Down the 48 of the column: 6 free, 22 for the icons, 2 between, 14 for the size, which ends
    // at 44.
    const QRectF icons(column.left(), column.top() + 6, column.width(), typeIconSize + 4);
    const qreal middle = icons.center().x();
    const bool rightToLeft = directionOf(painter) == Qt::RightToLeft;
    // The two places meet at middle + 1 and reach 19 to either side of the middle, so the pair is
    // centred. Read right to left, the icons swap places and the type icon still comes first.
    const QRectF first(middle - typeIconSize - 1, icons.top(), typeIconSize + 2, icons.height());
    const QRectF second(middle + 1, icons.top(), glyphSize + 2, icons.height());
    drawIcon(painter, rightToLeft ? second : first, affordance.typeIcon, typeColor, typeIconSize);
    drawIcon(painter, rightToLeft ? first : second, glyph, glyphColor, glyphSize);
    const QRectF size(column.left(), icons.bottom() + 2, column.width(), 14);
    // Without a size the icons keep their place, so rows with and without one line up.
    if (!affordance.sizeText.isEmpty()) {
        texts
            .block(sizePlace, affordance.sizeText,
                   TextStyle{.size = 10, .weight = 500}.colored(colors::onSurfaceVariant),
                   static_cast<int>(size.width()), {.maxLines = 1, .align = TextAlign::Center},
                   directionOf(painter))
            .draw(painter, size);
    }
}

void drawUpgrade(QPainter& painter, const QRect& cell, const Affordance& affordance) {
    const bool online = affordance.state != AffordanceState::offline;
    drawIcon(painter, centeredIn(cell, QSizeF(cell.width(), columnHeight)),
             online ? Icon::Upgrade : Icon::CloudOff, online ? colors::orange800 : grey(), 24);
}

} // namespace

// An upgrade is tested first and so takes precedence over every state, downloading included.
void drawAffordance(QPainter& painter, const QRect& cell, const Affordance& affordance,
                    const TextBlockMemo& texts, std::chrono::milliseconds spinnerTime) {
    if (affordance.isUpgrade) {
        drawUpgrade(painter, cell, affordance);
    } else if (affordance.state == AffordanceState::downloading) {
        drawRing(painter, cell, affordance, spinnerTime);
    } else {
        drawGlyphRow(painter, cell, affordance, texts);
    }
}

// As wide as the cell but 48 high, the same band that the icons are drawn in, rounded to whole
// pixels.
QRect affordanceTarget(const QRect& cell) {
    return centeredIn(cell, QSizeF(cell.width(), columnHeight)).toRect();
}

} // namespace orvel
