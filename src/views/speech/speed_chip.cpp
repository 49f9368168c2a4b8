/*
 * Draws a tappable pill that shows a playback rate, in one of two fixed looks chosen by size. The
 * formatted rate is kept as the button's text, from which the accessible name and the measured
 * width both follow. One size calculation serves the size hint and the painting, so the pill fits
 * the room that the hint asks for.
 */
#include "views/speech/speed_chip.h"

#include "models/references/playback_speed.h"
#include "views/kit/theme/text_block.h"

#include <QEvent>
#include <QPainter>

namespace orvel {

struct SpeedChipLook {
    TextStyle rateStyle;
    int pillHeight;
    int leastPillWidth;
    double cornerRadius;
};

namespace {

constexpr SpeedChipLook regularLook{.rateStyle = type::labelMedium.semiBold(),
                                    .pillHeight = 44,
                                    .leastPillWidth = 44,
                                    .cornerRadius = 16};
constexpr SpeedChipLook compactLook{.rateStyle = type::labelSmall.semiBold(),
                                    .pillHeight = 30,
                                    .leastPillWidth = 36,
                                    .cornerRadius = 12};
constexpr int leastSide = 44;
constexpr int sidePadding = 5;
constexpr int borderWidth = 1;

int widestCycleLabel(const TextStyle& style) {
    int widest = 0;
    for (const double rate : playbackSpeeds) {
        widest = std::max(widest, textWidth(formatSpeed(rate), style));
    }
    return widest;
}

} // namespace

SpeedChip::SpeedChip(const QColor& color, Callback onTap, Size size) : _color(color), _size(size) {
    setOnTap(std::move(onTap));
    setRate(1);
}

const SpeedChipLook& SpeedChip::look() const {
    return _size == Size::compact ? compactLook : regularLook;
}

// The text is set first, because the name is built from it.
void SpeedChip::setRate(double rate) {
    setText(formatSpeed(rate));
    nameForListeners();
}

void SpeedChip::nameForListeners() {
    // "1x" alone tells a listener nothing: the name says what the rate is of, as the tooltip does.
    setAccessibleName(toolTip().isEmpty() ? text() : toolTip() + u' ' + text());
}

// The name contains the tooltip, so it is built again whenever that changes; the event still goes
// on to the base class.
bool SpeedChip::event(QEvent* event) {
    if (event->type() == QEvent::ToolTipChange) {
        nameForListeners();
    }
    return Pressable::event(event);
}

// Repainting is enough, as no size depends on the colour.
void SpeedChip::setAccent(const QColor& color) {
    _color = color;
    update();
}

QSize SpeedChip::pillSize() const {
    // Holds every rate of the cycle, so that the chip stays under the pointer from tap to tap.
    static const int regularCycleWidth = widestCycleLabel(regularLook.rateStyle);
    // Both widths are measured on the first call and then shared by all chips.
    static const int compactCycleWidth = widestCycleLabel(compactLook.rateStyle);
    const SpeedChipLook& chip = look();
    // Painting asks for the size too, so the width of the last text is kept and only a different
    // text is measured.
    if (const QString shown = text(); !_textWidth || _textWidth->first != shown) {
        _textWidth = {shown, textWidth(shown, chip.rateStyle)};
    }
    // A rate outside the cycle may have a wider label, which then widens the pill.
    const int labelWidth = std::max(_size == Size::compact ? compactCycleWidth : regularCycleWidth,
                                    _textWidth->second);
    // A label 30 wide needs 30 + 2 * (5 + 1) = 42, which the regular look raises to 44; one 40
    // wide gives 52.
    return {std::max(chip.leastPillWidth, labelWidth + 2 * (sidePadding + borderWidth)),
            chip.pillHeight};
}

// The compact pill is 30 high but the hint is 44, which leaves 7 above and below it.
QSize SpeedChip::sizeHint() const {
    return pillSize().expandedTo({leastSide, leastSide});
}

void SpeedChip::paintEvent(QPaintEvent*) {
    const SpeedChipLook& chip = look();
    QPainter painter(this);
    const QRectF pill = centeredIn(rect(), QSizeF(pillSize()));
    drawBox(painter, pill,
            {.radius = chip.cornerRadius,
             .border = faded(_color, isEnabled() ? 0.4 : 0.15),
             .borderWidth = borderWidth});
    drawInk(painter, pill, chip.cornerRadius, _color);
    drawText(painter, pill, text(), chip.rateStyle.colored(faded(_color, isEnabled() ? 1 : 0.45)),
             {.align = TextAlign::Center});
}

} // namespace orvel
