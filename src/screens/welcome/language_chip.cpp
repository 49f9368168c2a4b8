#include "screens/welcome/language_chip.h"

#include "views/kit/theme/icon.h"
#include "views/kit/theme/text_block.h"

#include <QPainter>

namespace orvel {
namespace {

constexpr int chipHeight = 56;
constexpr int sidePadding = 12;
constexpr int checkSize = 20;
constexpr int checkRoom = checkSize + 4;
constexpr double radius = 16;
/// The ring and the white line inside it.
constexpr int focusRingInset = 3;
constexpr TextStyle selectedStyle = type::titleMedium.bold().colored(colors::primary);

} // namespace

LanguageChip::LanguageChip(const QString& nativeName, Callback onTap) {
    setText(nativeName);
    // One language of several, of which the user chooses one.
    setAccessibleRole(QAccessible::RadioButton);
    setCheckable(true);
    setOnTap(std::move(onTap));
}

void LanguageChip::setSelected(bool selected) {
    setChecked(selected);
    _selection.animateTo(selected ? 1 : 0, motion::quick);
    _fill.animateTo(selected ? 1 : 0, motion::standard);
}

QSize LanguageChip::sizeHint() const {
    return {2 * sidePadding + checkRoom + textWidth(text(), selectedStyle), chipHeight};
}

void LanguageChip::paintEvent(QPaintEvent*) {
    const double on = _selection.value();
    QPainter painter(this);
    // One that takes no tap, while the choice is being saved, is drawn faded as a whole.
    painter.setOpacity(isAvailable() ? 1 : opacity::disabled);
    drawBox(painter, rect(),
            {.color = mixed(colors::surfaceContainer, colors::primaryContainer, _fill.value()),
             .radius = radius});
    // The keyboard's ring takes the chip's edge: the border of the chosen one steps inside it, so
    // that the ring shows on that chip as on any other.
    const int inset = showsFocus() ? focusRingInset : 0;
    drawBox(painter, rect().adjusted(inset, inset, -inset, -inset),
            {.radius = radius - inset, .border = faded(colors::primary, on), .borderWidth = 2});
    drawInk(painter, rect(), radius, colors::onSurface);

    RowCursor line(rect().adjusted(sidePadding, 0, -sidePadding, 0), layoutDirection());
    drawIcon(painter, line.takeStart(qRound(checkRoom * on)), Icon::Check,
             faded(colors::primary, on), checkSize);
    drawText(painter, line.rest(), text(), isChecked() ? selectedStyle : type::titleMedium,
             {.align = TextAlign::Center});
}

} // namespace orvel
