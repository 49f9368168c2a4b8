#include "views/speech/speed_chip.h"

#include "models/references/playback_speed.h"
#include "views/kit/theme/text_block.h"

#include <QPainter>

namespace orvel {
namespace {

constexpr TextStyle rateStyle = type::labelLarge.sized(13).semiBold();
constexpr int targetHeight = 48;
constexpr int pillHeight = 32;
/// Holds every rate of the cycle, so that the chip stays under the pointer from tap to tap.
constexpr int leastWidth = 60;
constexpr int sidePadding = 10;

} // namespace

SpeedChip::SpeedChip(const QColor& color, Callback onTap) : _color(color) {
    setOnTap(std::move(onTap));
    setRate(1);
}

void SpeedChip::setRate(double rate) {
    setText(formatSpeed(rate));
}

void SpeedChip::setAccent(const QColor& color) {
    _color = color;
    update();
}

QSize SpeedChip::sizeHint() const {
    return {std::max(leastWidth, textWidth(text(), rateStyle) + 2 * sidePadding), targetHeight};
}

void SpeedChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF pill = centeredIn(rect(), QSizeF(width(), pillHeight));
    drawBox(painter, pill,
            {.radius = fullyRound, .border = faded(_color, isEnabled() ? 0.4 : 0.15)});
    drawInk(painter, pill, fullyRound, _color);
    drawText(painter, pill, text(), rateStyle.colored(faded(_color, isEnabled() ? 1 : 0.45)),
             {.align = TextAlign::Center});
}

} // namespace orvel
