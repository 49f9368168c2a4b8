#include "views/kit/input/focus_order.h"

#include <QLayout>
#include <QScrollArea>
#include <QWidget>

namespace orvel {

namespace {

void appendWidgets(const QLayout& layout, QWidgetList& widgets) {
    for (int index = 0; index < layout.count(); ++index) {
        QLayoutItem* item = layout.itemAt(index);
        if (item->widget()) {
            widgets.append(item->widget());
        } else if (item->layout()) {
            appendWidgets(*item->layout(), widgets);
        }
    }
}

void appendStops(const QWidget& parent, const QWidget* current, QWidgetList& stops) {
    QWidgetList children;
    if (parent.layout()) {
        appendWidgets(*parent.layout(), children);
    }
    for (QWidget* child : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!children.contains(child)) {
            children.append(child);
        }
    }
    for (QWidget* child : children) {
        const bool usable = child->isVisible() && child->isEnabled() && !child->isWindow();
        if (child == current ||
            (usable && (child->focusPolicy() & Qt::TabFocus) && !child->focusProxy())) {
            stops.append(child);
        }
        if (usable || child->isAncestorOf(current)) {
            appendStops(*child, current, stops);
        }
    }
}

} // namespace

void moveFocusWithin(QWidget& scope, const QWidget* extra, bool forward) {
    QWidget* current = scope.window()->focusWidget();
    QWidgetList stops;
    appendStops(scope, current, stops);
    if (extra) {
        appendStops(*extra, current, stops);
    }
    if (stops.isEmpty()) {
        scope.setFocus();
        return;
    }
    const qsizetype index = stops.indexOf(current);
    QWidget* next =
        forward ? stops.value(index + 1, stops.front()) : stops.value(index - 1, stops.back());
    next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    for (QWidget* parent = next->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(parent)) {
            area->ensureWidgetVisible(next, 0, 16);
        }
    }
}

} // namespace orvel
