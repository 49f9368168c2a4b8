/*
 * Draws a raised box behind the one content item, with a shadow of 2 pixels at rest and 6 when
 * raised. A changed elevation asks for a repaint and leaves the layout alone.
 */
#include "views/kit/layout/elevated_card.h"

#include "views/kit/layout/surface.h"
#include "views/kit/theme/painting.h"

#include <QPainter>

namespace orvel {

namespace {
constexpr double cardRadius = 12;
/// Pixels of shadow for each step of elevation.
constexpr int shadowPerStep = 2;
} // namespace

ElevatedCard::ElevatedCard(QLayout* content, Padding margins) {
    setLayout(padded(margins, content));
}

void ElevatedCard::setElevation(int elevation) {
    if (std::exchange(_elevation, elevation) != elevation) {
        update();
    }
}

void ElevatedCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QMargins margins = layout()->contentsMargins();
    const QRect inner = rect().marginsRemoved(margins);
    // FlexLayout keeps its padding apart from the contents margins, so the content item's own
    // place, not `inner`, is what leaves room for the shadow.
    const QRectF body =
        layout()->itemAt(0) ? QRectF(layout()->itemAt(0)->geometry()) : QRectF(inner);
    drawRaisedBox(painter, body,
                  {.color = cardDecoration.color,
                   .radius = cardRadius,
                   .border = _elevation > restingElevation ? QColor() : cardDecoration.border},
                  _elevation * shadowPerStep);
}

} // namespace orvel
