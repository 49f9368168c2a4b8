/*
 * Runs a three-second animation while the pointer or the space bar is held, and paints its value
 * as a filling arc with a percentage. Both inputs meet in startHold() and cancelHold(), and only
 * an animation that reaches its end emits heldToTheEnd(). The ring destroys nothing itself: its
 * owner listens to that signal and reports back through setState(), which decides what is painted
 * between holds and whether a new hold may begin.
 */
#include "screens/app_info/emergency_ring.h"

#include "utils/literals.h"
#include "views/kit/controls/accessibility.h"
#include "views/kit/input/focus_order.h"
#include "views/kit/input/long_press.h"
#include "views/kit/theme/icon.h"
#include "views/kit/theme/painting.h"
#include "views/kit/theme/text_block.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPainter>

namespace orvel {
namespace {

constexpr int side = 100;
constexpr int stroke = 6;
constexpr int iconSize = 36;
/// Qt measures arcs in sixteenths of a degree.
constexpr int fullTurn = 360 * 16;

bool isHoldKey(const QKeyEvent& event) {
    return event.key() == Qt::Key_Space;
}

/// The ring is a button to a reader, held like one with the space bar; it offers no action that
/// a reader could set off at once, since only a hold may start a wipe.
QAccessibleInterface* ringAccessibility(const QString& className, QObject* object) {
    // Returning null for other classes lets Qt go on to its other accessibility factories.
    return className == QLatin1StringView(EmergencyRing::staticMetaObject.className())
               ? new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Button)
               : nullptr;
}

} // namespace

EmergencyRing::EmergencyRing() {
    installAccessibleFactory(ringAccessibility);
    setObjectName(u"emergencyDeleteButton"_s);
    setFixedSize(side, side);
    // Focus comes by Tab alone, so a click does not move it here.
    setFocusPolicy(Qt::TabFocus);
    // Whoever opens the sheet by keyboard comes first to its facts, never to the wipe.
    passOverOnEntry(*this);
    setCursor(Qt::PointingHandCursor);

    _hold.setStartValue(0.0);
    _hold.setEndValue(1.0);
    _hold.setDuration(holdDuration.count());
    connect(&_hold, &QVariantAnimation::valueChanged, this, [this] { update(); });
    // QVariantAnimation emits finished only on reaching its end, not when stop() cuts it short, so
    // an early release never counts as a full hold.
    connect(&_hold, &QVariantAnimation::finished, this, &EmergencyRing::heldToTheEnd);
    connect(&_spinner, &SpinnerClock::moved, this, qOverload<>(&QWidget::update));

    auto* press = new LongPressRecognizer(this);
    connect(press, &LongPressRecognizer::longPressed, this, &EmergencyRing::startHold);
    connect(press, &LongPressRecognizer::released, this, &EmergencyRing::cancelHold);
}

void EmergencyRing::setState(State state) {
    _state = state;
    _spinner.setRunning(state != State::idle);
    update();
}

// The animation keeps its last value after it stops, so the running state, not the value, tells
// whether the ring is held.
std::optional<double> EmergencyRing::progress() const {
    return _hold.state() == QAbstractAnimation::Running
               ? std::optional(_hold.currentValue().toDouble())
               : std::nullopt;
}

// A failed attempt may be repeated by holding again; only a deletion under way refuses. Calling
// start() on a running animation does nothing, so a second input does not restart the count.
void EmergencyRing::startHold() {
    if (_state != State::deleting) {
        _hold.start();
        update();
    }
}

void EmergencyRing::cancelHold() {
    _hold.stop();
    // Stopping changes no value and so triggers no repaint; without this the partial arc would
    // stay on screen.
    update();
}

void EmergencyRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const std::optional<double> held = progress();
    // A new hold after a failure hides the error look until it ends.
    const bool failed = _state == State::failed && !held;
    const QColor color = failed ? colors::error : colors::red;
    // The pen straddles its path, so a circle 94 wide with a stroke of 6 exactly fills the 100
    // wide widget without being clipped.
    const QRectF circle = centeredIn(rect(), QSizeF(side - stroke, side - stroke));

    painter.setPen(QPen(failed ? faded(colors::error, 0.25) : colors::grey300, stroke));
    painter.drawEllipse(circle);
    if (held) {
        painter.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arcs anticlockwise from three o'clock: 1440 sixteenths start it at the top,
        // and the minus sign runs it clockwise. After 1.5 s, 0.5 gives -2880, half a turn,
        // labelled 50%.
        painter.drawArc(circle, fullTurn / 4, -qRound(*held * fullTurn));
        drawText(painter, QRectF(0, side - 32, side, 18), u"%1%"_s.arg(qRound(*held * 100)),
                 type::labelSmall.bold().colored(color),
                 {.align = TextAlign::Center, .direction = Qt::LeftToRight});
    } else if (_state != State::idle) {
        drawSpinner(painter, rect(), color, stroke, _spinner.time());
    }
    drawIcon(painter, rect(), failed ? Icon::Error : Icon::DeleteForever,
             held || _state != State::idle ? color : colors::onSurfaceVariant, iconSize);
    if (hasFocus()) {
        drawFocusRing(painter, circle.adjusted(stroke, stroke, -stroke, -stroke), fullyRound);
    }
}

void EmergencyRing::mousePressEvent(QMouseEvent* event) {
    // QWidget ignores presses by default, which would hand this one on to the parent.
    event->accept();
}

void EmergencyRing::keyPressEvent(QKeyEvent* event) {
    if (!isHoldKey(*event)) {
        QWidget::keyPressEvent(event);
    } else if (!event->isAutoRepeat()) {
        startHold();
    }
}

void EmergencyRing::keyReleaseEvent(QKeyEvent* event) {
    if (!isHoldKey(*event)) {
        // A key held down can send repeated releases as well as presses; taking those for real
        // ones would break the hold off.
        QWidget::keyReleaseEvent(event);
    } else if (!event->isAutoRepeat()) {
        cancelHold();
    }
}

void EmergencyRing::focusOutEvent(QFocusEvent* event) {
    // Once focus has gone, the release of the space bar goes to another widget, and the hold would
    // run to its end with nobody holding it.
    cancelHold();
    QWidget::focusOutEvent(event);
}

} // namespace orvel
