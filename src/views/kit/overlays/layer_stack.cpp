#include "views/kit/overlays/layer_stack.h"

#include "views/kit/controls/accessibility.h"
#include "views/kit/input/focus_order.h"
#include "views/kit/kit_window.h"
#include "views/kit/overlays/layer.h"

#include <QApplication>

#include <ranges>
#include <utility>

namespace orvel {
namespace {

/// Where the keyboard starts in `layer`: a text field is passed over, since it takes the focus as
/// a layer opens only when it asks to, as the name of a new record does and that of one being
/// edited does not.
QWidget* entryStop(Layer& layer) {
    QWidgetList stops = focusStops(layer);
    stops.removeIf(
        [](const QWidget* stop) { return stop->testAttribute(Qt::WA_InputMethodEnabled); });
    return firstEntryStop(stops).value_or(nullptr);
}

/// Until the keyboard or the pointer is used, the focus that a layer opened by keyboard starts at
/// moves to a control that comes in before it, as the rows of a section read from disk once the
/// layer has shown: the first Tab stop stays the layer's first control.
class EntryFocus final : public QObject {
public:
    EntryFocus(Layer& layer, QWidget& stop) : QObject(&layer), _layer(layer), _stop(&stop) {
        qApp->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (!_moving && now != _stop) {
                deleteLater();
            }
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin:
        case QEvent::Wheel:
            deleteLater();
            break;
        case QEvent::Show:
            if (auto* shown = qobject_cast<QWidget*>(watched);
                shown && !_checking && _layer.isAncestorOf(shown)) {
                _checking = true;
                QMetaObject::invokeMethod(this, &EntryFocus::follow, Qt::QueuedConnection);
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    void follow() {
        _checking = false;
        QWidget* first = entryStop(_layer);
        if (!_stop || !_stop->hasFocus() || !first || first == _stop) {
            return;
        }
        _moving = true;
        focusStop(*first, Qt::PopupFocusReason);
        _moving = false;
        _stop = first;
    }

    Layer& _layer;
    QPointer<QWidget> _stop;
    bool _checking = false;
    bool _moving = false;
};

/// Whoever opened the layer by keyboard must see where the focus is, and the layer itself draws no
/// ring. Queued behind the layer's own choice of a control to start at (`startFocusAt`).
void showFocusInside(Layer& layer) {
    QMetaObject::invokeMethod(
        &layer,
        [&layer] {
            if (!layer.hasFocus()) {
                return;
            }
            if (QWidget* first = entryStop(layer)) {
                focusStop(*first, Qt::PopupFocusReason);
                new EntryFocus(layer, *first);
            }
        },
        Qt::QueuedConnection);
}

} // namespace

void LayerStack::setCovered(Layer& layer, bool covered) {
    if (std::exchange(layer._covered, covered) == covered) {
        return;
    }
    QAccessible::State changed;
    changed.invisible = true;
    announceStateChange(layer, changed);
    QAccessibleEvent reordered(&layer, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reordered);
    emit layer.coveredChanged(covered);
}

void LayerStack::adopt(Layer& layer) {
    useKitAccessibility();
    if (_actingName.isEmpty()) {
        layer._opener = _actingControl;
        layer._openerName = layer.openerName();
    } else {
        layer._openerName = _actingName;
    }
    layer.setParent(this);
    layer.hide();
    layer.setGeometry(rect());
}

void LayerStack::actFor(QWidget& control, const std::function<void()>& action) {
    actFor(control, {}, action);
}

void LayerStack::actFor(QWidget& control, const QString& name,
                        const std::function<void()>& action) {
    KitWindow* window = KitWindow::around(control);
    if (!window) {
        action();
        return;
    }
    const QPointer<LayerStack> stack = &window->layers();
    const QPointer<QWidget> outer = std::exchange(stack->_actingControl, &control);
    QString outerName = std::exchange(stack->_actingName, name);
    action();
    if (stack) {
        stack->_actingControl = outer;
        stack->_actingName = std::move(outerName);
    }
}

void LayerStack::focusOrKeep(QWidget& control, Qt::FocusReason reason) {
    for (QWidget* part = &control; part; part = part->parentWidget()) {
        auto* layer = qobject_cast<Layer*>(part);
        auto* stack = layer ? qobject_cast<LayerStack*>(layer->parentWidget()) : nullptr;
        if (stack && stack->_layers.contains(layer) && stack->top() != layer) {
            layer->_focusWhenCovered = &control;
            return;
        }
    }
    control.setFocus(reason);
}

bool LayerStack::holdsKeyboard(const QWidget& control) {
    return keyboardWithin(control) == &control;
}

QWidget* LayerStack::keyboardWithin(const QWidget& part) {
    const auto within = [&part](const QWidget* control) {
        return control && (control == &part || part.isAncestorOf(control));
    };
    if (QWidget* focused = part.window()->focusWidget(); within(focused)) {
        return focused;
    }
    for (const QWidget* piece = &part; piece; piece = piece->parentWidget()) {
        if (const auto* layer = qobject_cast<const Layer*>(piece)) {
            return within(layer->_focusWhenCovered) ? layer->_focusWhenCovered.data() : nullptr;
        }
    }
    return nullptr;
}

void LayerStack::push(Layer* layer) {
    adopt(*layer);
    _layers.append(layer);
    QMetaObject::invokeMethod(layer, [this, layer] { present(*layer); }, Qt::QueuedConnection);
}

void LayerStack::pushBottom(Layer* layer) {
    adopt(*layer);
    _layers.prepend(layer);
    layer->lower();
    layer->_presented = true;
    showUncovered();
}

void LayerStack::present(Layer& layer) {
    const qsizetype index = _layers.indexOf(&layer);
    if (index < 0) {
        return;
    }
    QWidget* focused = window()->focusWidget();
    // A control that `focusOrKeep` named since the push is the heir, not the one it replaces.
    if (Layer* below = _layers.value(index - 1);
        below && below->isAncestorOf(focused) && !below->_focusWhenCovered) {
        below->_focusWhenCovered = focused;
    }
    layer._presented = true;
    layer.raise();
    layer.animateIn();
    layer.show();
    if (!layer.isAncestorOf(window()->focusWidget())) {
        // For this reason a text field keeps its selection under its own menu.
        if (QWidget* first = layer.firstFocus()) {
            focusStop(*first, Qt::PopupFocusReason);
        } else {
            layer.setFocus(Qt::PopupFocusReason);
            // A page is left as it was: its first stop is the way back.
            if (!layer.isOpaque() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
                showFocusInside(layer);
            }
        }
    }
    showUncovered();
}

void LayerStack::remove(Layer& layer) {
    const bool wasTop = top() == &layer;
    if (layer.isVisible()) {
        layer.animateOut();
    }
    _layers.removeOne(&layer);
    showUncovered();
    if (Layer* uncovered = top(); wasTop && uncovered) {
        QWidget* focus = std::exchange(uncovered->_focusWhenCovered, nullptr);
        const bool usable = focus && focus->isVisible() && focus->isEnabled();
        // A control that went as the layer showed again may have handed the keyboard on.
        const QWidget* focused = window()->focusWidget();
        const bool handedOn = !usable && focused && uncovered->isAncestorOf(focused);
        // A layer that closed before it showed took no focus, but a control may have been
        // promised it meanwhile.
        if (!handedOn && (layer._presented || usable)) {
            (usable ? focus : uncovered)->setFocus(Qt::PopupFocusReason);
        }
    }
    layer.hide();
}

void LayerStack::destroyAll() {
    // Losing the focus later would call into views that are half destroyed.
    if (QWidget* focused = window()->focusWidget()) {
        focused->clearFocus();
    }
    while (!_layers.isEmpty()) {
        delete _layers.takeLast();
    }
    while (Layer* closed = findChild<Layer*>({}, Qt::FindDirectChildrenOnly)) {
        delete closed;
    }
}

void LayerStack::showUncovered() {
    bool hidden = false;
    bool covered = false;
    // A copy, since a view may open or close a layer as it shows.
    const QList<Layer*> layers = _layers;
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        if (Layer* layer = *it; layer->_presented && layer->isOpen()) {
            layer->setVisible(!hidden);
            setCovered(*layer, covered);
            covered = true;
            hidden = hidden || layer->isOpaque();
        }
    }
    updateGeometry();
    emit changed();
}

void LayerStack::goBack() {
    Layer* layer = top();
    if (!layer) {
        return;
    }
    const auto handlers = layer->findChildren<BackHandler*>();
    if (std::none_of(handlers.rbegin(), handlers.rend(),
                     [](const BackHandler* handler) { return handler->offer(); })) {
        layer->requestClose();
    }
}

QSize LayerStack::minimumSizeHint() const {
    int least = 0;
    for (const Layer* layer : _layers) {
        if (layer->isVisibleTo(this)) {
            least = std::max(least, layer->minimumSizeHint().height());
        }
    }
    return {0, least};
}

bool LayerStack::event(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
    }
    return QWidget::event(event);
}

void LayerStack::resizeEvent(QResizeEvent*) {
    for (Layer* layer : std::as_const(_layers)) {
        layer->setGeometry(rect());
    }
}

bool LayerStack::focusNextPrevChild(bool next) {
    return top() && top()->focusNextPrevChild(next);
}

} // namespace orvel
