/*
 * Carries a layer to its end around one promise, which counts as closed once that is settled.
 * `requestClose` merely asks: it may be ignored, or left to a handler. `closeWith` settles the
 * promise, announces the closing, has the parent stack take the layer out, and queues the deletion
 * last, so that code still running in the layer can return.
 */
#include "views/kit/overlays/layer.h"

#include "views/kit/input/focus_order.h"
#include "views/kit/overlays/layer_stack.h"
#include "views/kit/overlays/snack_bar.h"

#include <QAccessible>
#include <QEvent>
#include <QShortcut>

namespace orvel {

namespace {

QCoro::Task<> endOf(QCoro::Task<std::any> outcome) {
    co_await outcome;
}

} // namespace

Layer::Layer(const Ui& ui) : _ui(ui) {
    setAttribute(Qt::WA_NoMousePropagation);
}

QString Layer::openerName() const {
    return _opener ? QAccessible::queryAccessibleInterface(_opener)->text(QAccessible::Name)
                   : _openerName;
}

QCoro::Task<> Layer::closed() const {
    return endOf(_outcome.task());
}

void Layer::requestClose() {
    if (!_dismissible || !isOpen()) {
        return;
    }
    // A copy, so that the handler stays alive while it runs even if it replaces `_closeHandler`.
    if (const auto handler = _closeHandler) {
        handler();
    } else {
        dismiss();
    }
}

void Layer::closeWith(std::any value) {
    // The first close wins: a later one stops here, so nothing is announced or removed twice.
    if (!_outcome.resolve(std::move(value))) {
        return;
    }
    emit closing();
    if (auto* stack = qobject_cast<LayerStack*>(parentWidget())) {
        stack->remove(*this);
    }
    deleteLater();
}

bool Layer::event(QEvent* event) {
    // Shortcuts of covered screens must not act through a sheet.
    if (event->type() == QEvent::ShortcutOverride && !isOpaque() &&
        findChildren<QShortcut*>().isEmpty()) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

bool Layer::focusNextPrevChild(bool next) {
    if (!isVisible()) {
        return false;
    }
    // Qt also calls this when the focused control goes away, which must not wake a text field.
    if (window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        moveFocusWithin(*this, _ui.snackBars.view(), next);
    } else {
        setFocus();
    }
    return true;
}

} // namespace orvel
