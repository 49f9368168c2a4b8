#include "screens/projects/submit_button.h"

#include "views/kit/controls/label.h"
#include "views/kit/input/focus_order.h"
#include "views/kit/layout/flex_layout.h"

#include <QApplication>

namespace orvel {

SubmitButton::SubmitButton(Icon icon, const QString& text, Callback onTap)
    : _text(text),
      _button(new Button({.text = text,
                          .icon = icon,
                          .height = 56,
                          .iconSize = 22,
                          .style = type::titleMedium.semiBold(),
                          .fullWidth = true,
                          .onTap = std::move(onTap)})),
      _hint(new Label({.style = type::bodySmall.muted(), .align = TextAlign::Center})) {
    // The line keeps its room while it is empty, so that the sheet does not jump as one types.
    _hint->setMinimumHeight(_hint->textStyle().lineHeight());
    setLayout(column({.padding = {24, 8}, .spacing = 6}, {_button, _hint}));
}

void SubmitButton::setBusy(bool busy, const QString& text) {
    _button->setBusy(busy);
    _button->setText(busy ? text : _text);
}

void SubmitButton::setReady(bool ready, const QString& hint) {
    // A form that waits on its submission turns the button off, and Qt hands the focus on: when the
    // form comes back for another try, the keyboard finds the button where it left it.
    const bool hadFocus = _button->hasFocus();
    _button->setEnabled(ready);
    _hint->setText(hint);
    if (!ready && hadFocus) {
        _focusDisplacedTo = QApplication::focusWidget();
    } else if (ready && std::exchange(_focusDisplacedTo, nullptr) == QApplication::focusWidget() &&
               QApplication::focusWidget()) {
        const bool byKeyboard = window()->testAttribute(Qt::WA_KeyboardFocusChange);
        focusStop(*_button, byKeyboard ? Qt::TabFocusReason : Qt::OtherFocusReason);
    }
}

} // namespace orvel
