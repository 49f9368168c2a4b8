#include "screens/share/action_card.h"

#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/progress.h"
#include "views/kit/layout/flex_layout.h"

#include <initializer_list>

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
                        .maxLines = 2,
                        .align = TextAlign::Center})) {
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
    _icon->setVisible(!busy);
    _spinner->setVisible(busy);
}

void ActionCard::setActive(bool active) {
    // Qt moves the keyboard on from a control that it disables, and a sheet that the card's own
    // work opens would give it back to the next card when it closes. So a card that holds the
    // keyboard as its work starts stays enabled until the work ends: inert, read as unavailable,
    // and with its content drawn so.
    _holdsKeyboard = !active && (_holdsKeyboard || hasFocus());
    setEnabled(active || _holdsKeyboard);
    setInteractive(active);
    setAnnouncedDisabled(!active);
    for (QWidget* part : std::initializer_list<QWidget*>{_icon, _spinner, _label}) {
        part->setEnabled(active);
    }
}

bool ActionCard::takesTaps() const {
    return isInteractive() && Tappable::takesTaps();
}

} // namespace orvel
