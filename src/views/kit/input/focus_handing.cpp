#include "views/kit/input/focus_handing.h"

#include "views/kit/input/focus_order.h"
#include "views/kit/overlays/layer.h"
#include "views/kit/overlays/layer_stack.h"

#include <QAccessible>
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace orvel {

namespace {

/// What a reader calls a control: its role and name.
struct Call {
    QAccessible::Role role{};
    QString name;

    Call(QAccessible::Role role, QString name) : role(role), name(std::move(name)) {}
    explicit Call(QWidget& control) {
        const QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&control);
        role = node->role();
        name = node->text(QAccessible::Name);
    }
    bool operator==(const Call&) const = default;
};

/// The controls in `holder` that the keyboard reaches and a reader calls `call`, in the order of
/// their making.
QList<QPointer<QWidget>> namesakes(const QWidget& holder, const Call& call) {
    QList<QPointer<QWidget>> found;
    for (QWidget* part : holder.findChildren<QWidget*>()) {
        if ((part->focusPolicy() & Qt::TabFocus) != 0 && Call(*part) == call) {
            found.append(part);
        }
    }
    return found;
}

/// Whether `widget` shows, or is to show once the layer that holds it is uncovered.
bool showsInItsLayer(const QWidget& widget) {
    for (const QWidget* piece = widget.parentWidget(); piece; piece = piece->parentWidget()) {
        if (qobject_cast<const Layer*>(piece)) {
            return widget.isVisibleTo(piece);
        }
    }
    return widget.isVisible();
}

void focusOnceShown(const QPointer<QWidget>& heir) {
    // New controls show on the next turn of the event loop, and only a shown one takes the focus.
    // A sheet may have opened over them by then, as one that a closing sheet's action opens.
    QTimer::singleShot(0, heir, [heir] { LayerStack::focusOrKeep(*heir, Qt::OtherFocusReason); });
}

/// Gives the keyboard to `heir`; one that holds controls, as a player does, hands it on to its
/// first.
void handTo(QWidget& heir) {
    const QWidgetList stops =
        (heir.focusPolicy() & Qt::TabFocus) != 0 ? QWidgetList{&heir} : focusStops(heir);
    LayerStack::focusOrKeep(*stops.value(0, &heir), Qt::OtherFocusReason);
}

} // namespace

void handFocusOn(const std::function<void()>& change, std::initializer_list<FocusHeir> heirs) {
    // Which control holds the keyboard is known only before the change, which may remove what had
    // it from within that control.
    // A sheet or page over the control may hold the keyboard meanwhile: it is the control's again
    // once that closes.
    QList<std::pair<QPointer<QWidget>, QPointer<QWidget>>> holders;
    for (const FocusHeir& pair : heirs) {
        if (LayerStack::keyboardWithin(*pair.control)) {
            holders.emplaceBack(pair.control, pair.heir);
        }
    }
    change();
    QList<QPointer<QWidget>> waiting;
    for (const auto& [control, heir] : holders) {
        if (!control || !heir || showsInItsLayer(*control) || heir->isHidden()) {
            continue;
        }
        if (showsInItsLayer(*heir)) {
            handTo(*heir);
            return;
        }
        waiting.append(heir);
    }
    if (waiting.isEmpty()) {
        return;
    }
    // An heir shown inside a row that places its controls on the next turn, as a card's header
    // does, shows only then: meanwhile the keyboard would stay wherever Qt moved it, which may be
    // a control that acts on the next key.
    QTimer::singleShot(0, waiting.first(), [waiting] {
        for (const QPointer<QWidget>& heir : waiting) {
            if (heir && showsInItsLayer(*heir)) {
                handTo(*heir);
                return;
            }
        }
    });
}

void rebuildKeepingFocus(QWidget& holder, const std::function<void()>& rebuild) {
    const QPointer<QWidget> focused = QApplication::focusWidget();
    if (!focused || !holder.isAncestorOf(focused)) {
        rebuild();
        return;
    }
    const Call call(*focused);
    const QList<QPointer<QWidget>> before = namesakes(holder, call);
    rebuild();
    if (focused && focused->hasFocus()) {
        return;
    }
    // What the rebuild let go of may linger, hidden, until it is deleted.
    QList<QPointer<QWidget>> made = namesakes(holder, call);
    made.removeIf([&before](const QPointer<QWidget>& part) { return before.contains(part); });
    if (const QPointer<QWidget> heir = made.value(before.indexOf(focused))) {
        focusOnceShown(heir);
    }
}

FocusPlace::FocusPlace(const QWidget& holder) {
    QWidget* focused = QApplication::focusWidget();
    if (!focused || !holder.isAncestorOf(focused)) {
        return;
    }
    const Call call(*focused);
    _role = call.role;
    _name = call.name;
    _turn = namesakes(holder, call).indexOf(focused);
}

bool FocusPlace::restoreIn(QWidget& holder) const {
    if (_turn < 0) {
        return false;
    }
    const QPointer<QWidget> heir = namesakes(holder, Call(_role, _name)).value(_turn);
    // A control that the step now holds back, as one that waits for an entry, is no place to be.
    if (!heir || !heir->isEnabled() || heir->isHidden()) {
        return false;
    }
    focusOnceShown(heir);
    return true;
}

} // namespace orvel
