/*
 * Turns a left press that stays put for the timer's delay into a long press, by filtering the
 * events of the target. A press starts the timer, and wandering off or letting go stops it. Once
 * it has fired, moves are reported as `dragged` and the end of the hold as `released`.
 */
#include "views/kit/input/long_press.h"

#include <QMouseEvent>
#include <QWidget>

namespace orvel {

bool isFromTouch(const QMouseEvent& event) {
    return event.deviceType() == QInputDevice::DeviceType::TouchScreen;
}

LongPressRecognizer::LongPressRecognizer(QWidget* target, std::chrono::milliseconds delay)
    : QObject(target) {
    _timer.setSingleShot(true);
    _timer.setInterval(delay);
    connect(&_timer, &QTimer::timeout, this, [this] {
        _fired = _holding = true;
        emit longPressed(_position);
    });
    target->installEventFilter(this);
}

bool LongPressRecognizer::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (const auto* mouse = static_cast<QMouseEvent*>(event);
            mouse->button() == Qt::LeftButton) {
            _position = mouse->pos();
            // Measured on the screen, since a widget that scrolls along under the finger would see
            // it stand still.
            _globalOrigin = mouse->globalPosition().toPoint();
            _fired = _holding = false;
            _timer.start();
        }
        break;
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (_holding) {
            _position = mouse->pos();
            emit dragged(_position);
        } else if ((mouse->globalPosition().toPoint() - _globalOrigin).manhattanLength() >
                   pressSlop) {
            cancel();
        }
        break;
    }
    case QEvent::MouseButtonRelease:
    case QEvent::UngrabMouse:
    case QEvent::Hide:
    case QEvent::EnabledChange:
        cancel();
        // Several of these events can end one hold, and the exchange lets only the first report
        // it. `_fired` stays set for the widget's own release.
        if (std::exchange(_holding, false)) {
            emit released(_position);
        }
        break;
    default:
        break;
    }
    return false;
}

} // namespace orvel
