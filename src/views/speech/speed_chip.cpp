#include "views/speech/speed_chip.h"

#include "models/references/playback_speed.h"
#include "views/kit/theme/text_block.h"

#include <QPainter>

namespace orvel {
namespace {

constexpr TextStyle rateStyle = type::labelMedium.semiBold();
constexpr int leastSide = 44;
constexpr int sidePadding = 5;
constexpr int borderWidth = 1;
constexpr double cornerRadius = 16;

int widestCycleLabel() {
    int widest = 0;
    for (const double rate : playbackSpeeds) {
        widest = std::max(widest, textWidth(formatSpeed(rate), rateStyle));
    }
    return widest;
}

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
    // Holds every rate of the cycle, so that the chip stays under the pointer from tap to tap.
    static const int cycleWidth = widestCycleLabel();
    const int labelWidth = std::max(cycleWidth, textWidth(text(), rateStyle));
    return {std::max(leastSide, labelWidth + 2 * (sidePadding + borderWidth)), leastSide};
}

void SpeedChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF chip = centeredIn(rect(), QSizeF(width(), leastSide));
    drawBox(painter, chip,
            {.radius = cornerRadius,
             .border = faded(_color, isEnabled() ? 0.4 : 0.15),
             .borderWidth = borderWidth});
    drawInk(painter, chip, cornerRadius, _color);
    drawText(painter, chip, text(), rateStyle.colored(faded(_color, isEnabled() ? 1 : 0.45)),
             {.align = TextAlign::Center});
}

} // namespace orvel
