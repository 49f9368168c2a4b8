#include "views/kit/overlays/popup.h"

#include "views/kit/overlays/afterimage.h"
#include "views/kit/overlays/snack_bar.h"

#include <QMouseEvent>
#include <QPainter>

namespace orvel {

Popup::Popup(const Ui& ui, const Decoration& panel, const QColor& scrim)
    : Layer(ui), _panel(new Surface(panel)), _scrim(scrim) {
    _panel->setParent(this);
    // What covers the window with a scrim has its controls where a message would rest.
    if (scrim.isValid()) {
        ui.snackBars.keepClearOf(_panel);
    }
    // A stray tap beside a field must not end the typing.
    setFocusPolicy(Qt::NoFocus);
}

void Popup::pullDown(int distance) {
    if (distance > 0) {
        _pull.jumpTo(distance);
    } else {
        _pull.animateTo(0);
    }
}

void Popup::moveToRestingPlace() {
    if (isVisible()) {
        _restingPlace = restingPlace();
        place();
    }
}

void Popup::place() {
    // A panel on its way in takes no press: what passes under the pointer was not aimed at, as
    // when a second click on the control that opened it lands on whatever rises there.
    const QPoint entering = travel() * (1 - _entrance.value());
    _panel->setAttribute(Qt::WA_TransparentForMouseEvents, !entering.isNull());
    const QPoint offset = entering + QPoint(0, qRound(_pull.value()));
    if (const QRect place = _restingPlace.translated(offset);
        place != _panel->geometry() || _entrance.value() < 1) {
        _panel->setGeometry(place);
        update();
    }
}

void Popup::animateOut() {
    leaveAfterimage(*parentWidget(), *_panel, travel() / 2, _scrim);
}

bool Popup::event(QEvent* event) {
    const QEvent::Type type = event->type();
    if (isVisible() &&
        (type == QEvent::LayoutRequest || type == QEvent::Resize || type == QEvent::Show)) {
        _restingPlace = restingPlace();
        _entrance.animateTo(1, motion::entrance);
        place();
    }
    return Layer::event(event);
}

void Popup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (_scrim.isValid()) {
        painter.fillRect(rect(), faded(_scrim, _entrance.value()));
    } else {
        drawShadow(painter, _panel->geometry(), _panel->decoration().radius, 8);
    }
}

void Popup::mousePressEvent(QMouseEvent* event) {
    // The second half of the double click that opened the panel must not close it.
    _pressedOutside = event->type() == QEvent::MouseButtonPress && _entrance.value() > 0.9 &&
                      !_panel->geometry().contains(event->pos());
}

void Popup::mouseReleaseEvent(QMouseEvent* event) {
    if (std::exchange(_pressedOutside, false) && !_panel->geometry().contains(event->pos())) {
        requestClose();
    }
}

} // namespace orvel
