#include "views/kit/controls/app_bar.h"

namespace orvel {

ScreenTitle::ScreenTitle(Icon icon, const QString& text)
    : _icon(iconView(icon, 24, colors::onPrimary)),
      _text(label({}, type::titleLarge.sized(20).colored(colors::onPrimary), 1)),
      _subtitle(label({}, type::bodySmall.colored(faded(colors::onPrimary, 0.8)), 1)) {
    setLayout(row({.spacing = 10}, {_icon, column({_text, _subtitle})}));
    set(icon, text);
    setSubtitle({});
}

void ScreenTitle::set(Icon icon, const QString& text) {
    _icon->setIcon(icon);
    _icon->setVisible(icon != Icon::None);
    _text->setText(text);
}

void ScreenTitle::setSubtitle(const QString& text) {
    _subtitle->setTextOrHide(text);
}

AppBar::AppBar()
    : Surface({.color = colors::primary}),
      _leading(row()),
      _title(new ScreenTitle),
      _middle(row({.padding = {12, 0, 4, 0}, .spacing = 8}, {_title})),
      _actions(row()) {
    setFixedHeight(56);
    setContentColor(*this, colors::onPrimary);
    setLayout(row({.padding = {4, 0}}, {_leading, expanded(_middle), _actions}));
}

void AppBar::setLeading(QWidget* button) {
    _leading->clear();
    _leading->add(button);
}

} // namespace orvel
