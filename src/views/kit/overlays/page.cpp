/*
 * Gives each page its bar, back button and painted background, and keeps one home page under the
 * window's other layers. `PageStack` holds no list of its own: it works on the window's layer
 * stack and tells from the top layer whether it is at home.
 */
#include "views/kit/overlays/page.h"

#include "views/kit/input/focus_order.h"
#include "views/kit/kit_window.h"
#include "views/kit/overlays/afterimage.h"
#include "views/kit/overlays/layer_stack.h"

#include <QPainter>

namespace orvel {

Page::Page(const Ui& ui) : Layer(ui), _appBar(new AppBar), _body(column()) {
    // Qt then does not clear the page before painting, so `paintEvent` must fill all of it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    letClicksEndTyping(*this);
    setLayout(column({_appBar, expanded(_body)}));
    auto* back =
        new IconButton({.icon = Icon::ArrowBack, .onTap = [this] { this->ui().pages.goBack(); }});
    ui.onLanguage(back,
                  [back](const AppLocalizations& l10n) { back->setTooltip(l10n.backButton()); });
    _appBar->setLeading(back);
}

void Page::setBackground(const QColor& color) {
    _background = color;
    update();
}

void Page::animateIn() {
    leaveAfterimage(*parentWidget(), *parentWidget());
}

void Page::animateOut() {
    leaveAfterimage(*parentWidget(), *this, {isRightToLeft() ? -48 : 48, 0});
}

void Page::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), _background);
}

void PageStack::setHome(QWidget* home) {
    if (!_home) {
        _home = new Page(_window.ui());
        _home->appBar().hide();
        _home->setDismissible(false);
        _window.layers().pushBottom(_home);
    }
    if (isAtHome()) {
        // Takes the focus out of the old content before that is cleared; with another layer on
        // top, the keyboard stays there.
        _home->setFocus();
    }
    _home->body().clear();
    _home->body().add(expanded(home));
}

void PageStack::goBack() {
    _window.layers().goBack();
}

void PageStack::returnHome() {
    while (!isAtHome()) {
        Layer* top = _window.layers().top();
        if (top->isOpen()) {
            top->dismiss();
        } else {
            // A layer already closed but still in the stack ignores `dismiss`, so without this the
            // loop would never end.
            _window.layers().remove(*top);
        }
    }
}

bool PageStack::isAtHome() const {
    const Layer* top = _window.layers().top();
    return !top || top == _home;
}

void PageStack::pushPage(Page* page) {
    _window.layers().push(page);
}

} // namespace orvel
