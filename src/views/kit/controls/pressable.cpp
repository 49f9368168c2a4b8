#include "views/kit/controls/pressable.h"

#include "views/kit/controls/accessibility.h"
#include "views/kit/input/long_press.h"
#include "views/kit/kit_window.h"
#include "views/kit/overlays/layer.h"
#include "views/kit/overlays/layer_stack.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QPainter>

namespace orvel {

namespace {

// The copy stays valid when the callback replaces itself or deletes its button.
void run(QWidget& control, Callback callback) { // NOLINT(performance-unnecessary-value-param)
    if (callback) {
        LayerStack::actFor(control, callback);
    }
}

bool isButtonEvent(const QEvent& event) {
    const bool isMouse =
        event.type() == QEvent::MouseButtonPress || event.type() == QEvent::MouseButtonDblClick;
    return isMouse && static_cast<const QMouseEvent&>(event).button() == Qt::LeftButton;
}

constexpr const char* singlePressesProperty = "orvelSinglePresses";

bool takesSinglePresses(const QWidget& control) {
    for (const QWidget* widget = &control; widget != nullptr; widget = widget->parentWidget()) {
        if (widget->property(singlePressesProperty).toBool()) {
            return true;
        }
        if (widget->isWindow()) {
            break;
        }
    }
    return false;
}

bool isSecondPressOfSingle(const QEvent& event, const QWidget& control) {
    return event.type() == QEvent::MouseButtonDblClick && takesSinglePresses(control);
}

/// Keeps `value` as the state that screen readers are told of and, when it differs from the one
/// they know, tells them which of their states `mark` sets changed.
template <typename State, typename Mark>
void changeState(QWidget& control, State& known, bool value, Mark mark) {
    if (std::exchange(known, value) != value) {
        QAccessible::State changed;
        mark(changed);
        announceStateChange(control, changed);
    }
}

} // namespace

Pressable::Pressable() {
    useKitAccessibility();
    // A click leaves the focus where it is, so typing goes on and no ring appears.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::pressed, this, [this] { _press.jumpTo(1); });
    connect(this, &QAbstractButton::released, this, [this] { _press.animateTo(0); });
    // Qt clicks no disabled button, and one kept enabled to hold the keyboard is none the less
    // unavailable.
    connect(this, &QAbstractButton::clicked, this, [this](bool checked) {
        if (isAvailable()) {
            const QPointer<Pressable> alive(this);
            run(*this, _onTap);
            if (alive) {
                emit tapped(checked);
            }
        }
    });
}

void Pressable::setText(const QString& text) {
    QAbstractButton::setText(text);
    setShortcut({});
}

void Pressable::setTooltip(const QString& tooltip) {
    setToolTip(tooltip);
    // Screens set their buttons' tooltips again at every refresh, while a reader may be on one.
    if (text().isEmpty()) {
        setAccessibleNameIfChanged(*this, tooltip);
    }
}

void Pressable::setPressedState(bool on) {
    changeState(*this, _pressedState, on, [](QAccessible::State& state) {
        state.pressed = true;
        state.checked = true;
    });
}

void Pressable::setSelectedState(bool selected) {
    changeState(*this, _selectedState, selected,
                [](QAccessible::State& state) { state.selected = true; });
}

void Pressable::setExpandedState(bool expanded) {
    changeState(*this, _expandedState, expanded, [](QAccessible::State& state) {
        state.expanded = true;
        state.collapsed = true;
    });
}

void Pressable::setAnnouncedDisabled(bool disabled) {
    changeState(*this, _announcedDisabled, disabled,
                [](QAccessible::State& state) { state.disabled = true; });
}

void Pressable::setAvailable(bool available) {
    const bool wasAvailable = isAvailable();
    _unavailable = !available;
    const bool holds = !available && LayerStack::holdsKeyboard(*this);
    if (holds) {
        holdKeyboard(true);
    }
    setEnabled(available || holds);
    if (!holds) {
        holdKeyboard(false);
    }
    if (wasAvailable != isAvailable()) {
        QAccessible::State changed;
        changed.disabled = true;
        announceStateChange(*this, changed);
        update();
    }
}

void Pressable::holdKeyboard(bool hold) {
    if (std::exchange(_holdsKeyboard, hold) == hold) {
        return;
    }
    if (hold) {
        _heldFocusPolicy = focusPolicy();
        setFocusPolicy(Qt::NoFocus);
        // Enabled, it would draw its parts as live ones.
        for (QWidget* part : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!part->isWindow() && part->isEnabled()) {
                part->setEnabled(false);
                _dimmedParts.append(part);
            }
        }
    } else {
        setFocusPolicy(_heldFocusPolicy);
        for (const QPointer<QWidget>& part : std::exchange(_dimmedParts, {})) {
            if (part) {
                part->setEnabled(true);
            }
        }
    }
}

void Pressable::setOnLongPress(Callback callback) {
    _onLongPress = std::move(callback);
    if (_onLongPress) {
        std::ignore = longPress();
    }
}

void Pressable::setOnMenu(Callback callback) {
    _onMenu = std::move(callback);
    if (_onMenu) {
        std::ignore = longPress();
    }
}

LongPressRecognizer& Pressable::longPress() {
    if (!_longPress) {
        _longPress = new LongPressRecognizer(this);
        connect(_longPress, &LongPressRecognizer::longPressed, this, [this] {
            if (isAvailable() && (_onLongPress || _onMenu)) {
                abandonPress();
                run(*this, _onLongPress ? _onLongPress : _onMenu);
            }
        });
    }
    return *_longPress;
}

void Pressable::drawInk(QPainter& painter, const QRectF& shape, double radius,
                        const QColor& content, const QColor& ring) const {
    if (!isEnabled()) {
        return;
    }
    // One that holds the keyboard while unavailable still shows where the keyboard is.
    const bool hovered = underMouse() && isAvailable();
    const double resting = showsFocus() ? opacity::press : (hovered ? opacity::hover : 0);
    if (const double ink = resting + opacity::press * _press.value(); ink > 0) {
        drawBox(painter, shape, {.color = faded(content, ink), .radius = radius});
    }
    if (showsFocus()) {
        drawControlFocus(painter, shape, radius, ring);
    }
}

bool Pressable::event(QEvent* event) {
    if (event->type() == QEvent::UngrabMouse && isDown()) {
        abandonPress();
    } else if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && underMouse() &&
               !rect().contains(mapFromGlobal(QCursor::pos()))) {
        // Qt tells a control that the pointer is over it when it is shown, and not that the
        // pointer is gone when the layout then moves it away. It would look hovered.
        setAttribute(Qt::WA_UnderMouse, false);
        update();
    } else if (isButtonEvent(*event) && (!takesTaps() || isSecondPressOfSingle(*event, *this))) {
        // Qt would pass it on, and a tap on a disabled button would open the row around it. Where
        // presses are single, Qt would take the second press of a double click for another press.
        event->accept();
        return true;
    }
    return QAbstractButton::event(event);
}

void Pressable::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (takesTaps() && !event->isAutoRepeat()) {
            click();
        }
    } else if (key == Qt::Key_Space && takesTaps()) {
        QAbstractButton::keyPressEvent(event);
    } else {
        // The base would move the focus on arrow keys, which belong to the screen.
        event->ignore();
    }
}

void Pressable::mousePressEvent(QMouseEvent* event) {
    _abandoned = false;
    // Qt gives a click's focus to the nearest holder that takes clicks, the layer, from which the
    // next Tab would start again at its first control. One who was steering by keyboard goes on
    // from the control pressed. A field keeps the focus that a button within it takes no part in.
    QWidget* focused = QApplication::focusWidget();
    if ((focusPolicy() & Qt::TabFocus) != 0 && qobject_cast<Layer*>(focused) != nullptr &&
        focused->isAncestorOf(this) && KitWindow::keyboardSteeredBeforePress(*this)) {
        setFocus(Qt::MouseFocusReason);
    }
    QAbstractButton::mousePressEvent(event);
}

void Pressable::mouseMoveEvent(QMouseEvent* event) {
    if (!_abandoned) {
        QAbstractButton::mouseMoveEvent(event);
    }
}

void Pressable::mouseReleaseEvent(QMouseEvent* event) {
    const bool abandoned = std::exchange(_abandoned, false);
    QAbstractButton::mouseReleaseEvent(event);
    if (abandoned) {
        event->accept();
    }
}

void Pressable::abandonPress() {
    _abandoned = true;
    setDown(false);
    _press.animateTo(0);
}

void Pressable::showMenu() {
    run(*this, _onMenu);
}

void Pressable::contextMenuEvent(QContextMenuEvent* event) {
    // Taken even while unavailable, so that the row around it does not open its own.
    event->setAccepted(static_cast<bool>(_onMenu));
    if (isAvailable()) {
        showMenu();
    }
}

void Pressable::nextCheckState() {
    if (isAvailable()) {
        QAbstractButton::nextCheckState();
    }
}

Tappable::Tappable(TappableOptions options, QLayout* content) : _decoration(options.decoration) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setMinimumHeight(options.minHeight);
    setTooltip(options.tooltip);
    setOnTap(std::move(options.onTap));
    setOnLongPress(std::move(options.onLongPress));
    setOnMenu(std::move(options.onMenu));
    if (content) {
        setLayout(content);
    }
}

void Tappable::setDecoration(const Decoration& decoration) {
    if (decoration.color != _decoration.color) {
        _previousFill = _decoration.color;
        _fillChange.jumpTo(0);
        _fillChange.animateTo(1);
    }
    _decoration = decoration;
    update();
}

void Tappable::setInteractive(bool interactive) {
    _interactive = interactive;
    setFocusPolicy(interactive ? Qt::TabFocus : Qt::NoFocus);
    if (interactive) {
        setCursor(Qt::PointingHandCursor);
    } else {
        unsetCursor();
    }
    update();
}

bool Tappable::hitButton(const QPoint& position) const {
    return _interactive && Pressable::hitButton(position);
}

void Tappable::paintEvent(QPaintEvent*) {
    Decoration shown = _decoration;
    if (_fillChange.value() < 1) {
        shown.color = mixed(colorOr(_previousFill, faded(shown.color, 0)),
                            colorOr(shown.color, faded(_previousFill, 0)), _fillChange.value());
    }
    QPainter painter(this);
    drawBox(painter, rect(), shown);
    if (_interactive) {
        drawInk(painter, rect(), shown.radius, colors::onSurface);
    }
}

void takeSinglePresses(QWidget& area) {
    area.setProperty(singlePressesProperty, true);
}

} // namespace orvel
