/*
 * Draws a tappable card in which an icon and a progress ring of the same size trade places, over a
 * label in the card's colour. The label's words are kept twice, on the visible label and as the
 * card's own text, so the constructor and setLabel() set both.
 */
#include "screens/share/action_card.h"

#include "views/kit/controls/accessibility.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/progress.h"
#include "views/kit/layout/flex_layout.h"

namespace orvel {
namespace {

constexpr int cardIconSize = 40;

Decoration cardLook(const QColor& color) {
    QColor tint = color;
    tint.setAlphaF(0.10);
    return {.color = tint, .radius = 12, .border = colors::transparent};
}

} // namespace

ActionCard::ActionCard(const Options& options)
    : Tappable({.decoration = cardLook(options.color), .minHeight = 48, .onTap = options.onTap}),
      _icon(new IconView({.icon = options.icon, .size = cardIconSize, .color = options.color})),
      _spinner(new ProgressRing({.size = cardIconSize, .thickness = 3, .color = options.color})),
      _label(new Label({.text = options.label,
                        .style = type::bodyLarge.bold().colored(options.color),
                        .align = TextAlign::Center})) {
    // Matches `_busy`, which starts false: setBusy(false) would return early and leave the ring
    // showing.
    _spinner->hide();
    setText(options.label);
    setLayout(column({.padding = {12, 16}, .spacing = 12, .align = Align::Center},
                     {_icon, _spinner, aligned(Align::Fill, _label)}));
}

void ActionCard::setLabel(const QString& text) {
    _label->setText(text);
    setText(text);
}

void ActionCard::setBusy(bool busy) {
    if (busy == _busy) {
        return;
    }
    _busy = busy;
    _icon->setVisible(!busy);
    _spinner->setVisible(busy);
    // The flag says what changed, not its new value, so it is set when work ends too.
    QAccessible::State changed;
    changed.busy = true;
    announceStateChange(*this, changed);
}

} // namespace orvel
