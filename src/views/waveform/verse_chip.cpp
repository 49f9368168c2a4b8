/*
 * Draws a round-ended chip whose colours ease from one look into the next. setLook keeps the look
 * being left and restarts a progress value from 0 to 1, and paintEvent mixes the two looks by it.
 * The ring and the bold weight come from the new look alone, so they switch at once.
 */
#include "views/waveform/verse_chip.h"

#include "views/kit/theme/text_block.h"

#include <QPainter>
#include <cmath>

namespace orvel {

namespace {
constexpr TextStyle labelStyle = type::bodyMedium.sized(13);
constexpr int sidePadding = 12;
constexpr double ringWidth = 2.5;
constexpr double ringRoom = 4;
} // namespace

VerseChip::VerseChip(const QString& label) {
    setText(label);
    setCheckable(true);
    // Measured in bold, so that placing a verse moves no chip.
    setFixedSize(std::max(side, textWidth(label, labelStyle.bold()) + 2 * sidePadding), side);
}

VerseChip::VerseChip(Icon icon, int iconSize) : _icon(icon), _iconSize(iconSize) {
    setFixedSize(side, side);
}

void VerseChip::setLook(const VerseChipLook& look) {
    if (look == _look) {
        return;
    }
    // The first look has no valid fill before it, so it is mixed with itself and appears without
    // easing from an unset colour.
    _previous = _look.fill.isValid() ? _look : look;
    _look = look;
    setChecked(look.selected);
    setSelectedState(look.selected);
    _change.jumpTo(0);
    _change.animateTo(1, motion::quick);
}

void VerseChip::paintEvent(QPaintEvent*) {
    const double progress = _change.value();
    const QColor content = mixed(_previous.content, _look.content, progress);
    // A selected pill shrinks by 4 on each side, from 48 high to 40, to leave room for the ring
    // drawn along the widget's full bounds.
    const QRectF pill = QRectF(rect()) - (QMarginsF() + (_look.selected ? ringRoom : 0));
    QPainter painter(this);
    drawBox(painter, pill,
            {.color = mixed(_previous.fill, _look.fill, progress),
             .radius = fullyRound,
             .border = mixed(_previous.border, _look.border, progress),
             .borderWidth = std::lerp(_previous.borderWidth, _look.borderWidth, progress)});
    if (_look.selected) {
        drawBox(painter, rect(),
                {.radius = fullyRound, .border = colors::teal800, .borderWidth = ringWidth});
    }
    drawInk(painter, pill, fullyRound, content);
    drawIcon(painter, rect(), _icon, content, _iconSize);
    drawText(painter, rect(), text(), labelStyle.weighted(_look.bold ? 700 : 400).colored(content),
             {.align = TextAlign::Center});
}

} // namespace orvel
