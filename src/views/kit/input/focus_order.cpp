#include "views/kit/input/focus_order.h"

#include "views/kit/layout/scroll_column.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QSet>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace orvel {

namespace {

constexpr const char* arrowGroupProperty = "orvelArrowGroup";
constexpr const char* choiceGroupProperty = "orvelChoiceGroup";
constexpr const char* focusLastProperty = "orvelFocusLast";
constexpr const char* passedOnEntryProperty = "orvelPassedOnEntry";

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
    const QSet<QWidget*> laidOut(children.cbegin(), children.cend());
    QWidgetList floating;
    for (QWidget* child : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!laidOut.contains(child)) {
            floating.append(child);
        }
    }
    // What floats over the layouts, as action buttons do, is raised as it moves, which reorders
    // the children; it is reached in the order it is read instead.
    const auto readingKey = [rightToLeft = parent.isRightToLeft()](const QWidget* widget) {
        const QPoint centre = widget->geometry().center();
        return std::pair(centre.y(), rightToLeft ? -centre.x() : centre.x());
    };
    std::ranges::stable_sort(floating, {}, readingKey);
    children.append(floating);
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

/// The stops inside `scope`, with those placed last behind the others.
void appendOrderedStops(const QWidget& scope, const QWidget* current, QWidgetList& stops) {
    QWidgetList inside;
    appendStops(scope, current, inside);
    std::ranges::stable_partition(
        inside, [](const QWidget* stop) { return !stop->property(focusLastProperty).toBool(); });
    stops.append(inside);
}

class ArrowFocus : public QObject {
public:
    ArrowFocus(QWidget& scope, bool sideways)
        : QObject(&scope), _scope(scope), _sideways(sideways) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto& press = static_cast<const QKeyEvent&>(*event);
        const int key = press.key();
        const bool across = _sideways && (key == Qt::Key_Left || key == Qt::Key_Right);
        // The arrows of a number pad without Num Lock come with the keypad's modifier.
        if ((key != Qt::Key_Up && key != Qt::Key_Down && key != Qt::Key_Home &&
             key != Qt::Key_End && !across) ||
            (press.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
            return false;
        }
        const QWidgetList stops = focusStops(_scope);
        const QWidget* focused = _scope.window()->focusWidget();
        const qsizetype index = stops.indexOf(focused);
        if (index < 0 && focused != &_scope) {
            return false;
        }
        // Left goes back in a line read from left to right, and on in one read the other way.
        const Qt::Key towardsStart = _scope.isRightToLeft() ? Qt::Key_Right : Qt::Key_Left;
        const bool back =
            key == Qt::Key_Up || key == Qt::Key_Home || (across && key == towardsStart);
        QWidget* next = nullptr;
        if (key == Qt::Key_Home || key == Qt::Key_End) {
            next = stops.isEmpty() ? nullptr : key == Qt::Key_Home ? stops.front() : stops.back();
        } else if (index >= 0) {
            next = stops.value(index + (back ? -1 : 1));
        } else if (!stops.isEmpty()) {
            // From the scope itself, as a menu that has just opened, either way to the first
            // choice, as in a list: the last is where destructive ones stand.
            next = stops.front();
        }
        if (next) {
            focusStop(*next, back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        }
        return true;
    }

private:
    QWidget& _scope;
    bool _sideways;
};

/// Hands the focus that Tab brings into a group of choices from outside it to the chosen one.
class ChosenEntry : public QObject {
public:
    ChosenEntry(QWidget& scope, std::function<QWidget*()> chosen)
        : QObject(&scope), _scope(scope), _chosen(std::move(chosen)) {
        for (QWidget* choice : scope.findChildren<QWidget*>()) {
            choice->installEventFilter(this);
        }
        connect(qApp, &QApplication::focusChanged, this, &ChosenEntry::handOver);
    }

protected:
    // A choice hears how the focus came before the application says where it came from.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) {
            _reason = static_cast<const QFocusEvent*>(event)->reason();
        }
        return false;
    }

private:
    void handOver(const QWidget* old, QWidget* now) {
        const bool byTab = _reason == Qt::TabFocusReason || _reason == Qt::BacktabFocusReason;
        if (!byTab || !now || !_scope.isAncestorOf(now) || (old && _scope.isAncestorOf(old))) {
            return;
        }
        QWidget* chosen = _chosen();
        if (chosen && chosen != now && chosen->isVisible() && chosen->isEnabled()) {
            focusStop(*chosen, _reason);
        }
    }

    QWidget& _scope;
    std::function<QWidget*()> _chosen;
    Qt::FocusReason _reason = Qt::OtherFocusReason;
};

class ClickFocus : public QObject {
public:
    explicit ClickFocus(QWidget& area) : QObject(&area), _area(area) {
        qApp->installEventFilter(this);
    }

protected:
    // Seen before the control pressed, as the focus that a click gives comes before the press: a
    // control that takes the focus as it is pressed takes it from the area.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType()) {
            return false;
        }
        const auto* press = static_cast<const QMouseEvent*>(event);
        // A press that goes up to the parents comes again, in copies with the time it was made.
        if (std::exchange(_lastPress, press->timestamp()) == std::optional(press->timestamp())) {
            return false;
        }
        auto* pressed = static_cast<QWidget*>(watched);
        if (pressed != &_area && !_area.isAncestorOf(pressed)) {
            return false;
        }
        // As a click gives the focus: a control that has it keeps it.
        for (const QWidget* part = pressed; part != &_area; part = part->parentWidget()) {
            const QWidget* proxy = part->focusProxy() ? part->focusProxy() : part;
            if (((part->focusPolicy() & Qt::ClickFocus) != 0 && part->isEnabled()) ||
                proxy->hasFocus()) {
                return false;
            }
        }
        _area.setFocus(Qt::MouseFocusReason);
        return false;
    }

private:
    QWidget& _area;
    std::optional<quint64> _lastPress;
};

void installArrowFocus(QWidget& scope, bool sideways) {
    auto* filter = new ArrowFocus(scope, sideways);
    scope.installEventFilter(filter);
    // A scrolling column would take the arrows to scroll before they reach the scope.
    for (QScrollArea* area : scope.findChildren<QScrollArea*>()) {
        area->installEventFilter(filter);
    }
}

} // namespace

void letArrowsMoveFocus(QWidget& scope) {
    installArrowFocus(scope, false);
}

void letArrowsMoveAcross(QWidget& scope) {
    installArrowFocus(scope, true);
}

void enterChoicesAtChosen(QWidget& scope, std::function<QWidget*()> chosen) {
    scope.setProperty(choiceGroupProperty, true);
    new ChosenEntry(scope, std::move(chosen));
}

const QWidget* choiceGroupOf(const QWidget& control) {
    for (const QWidget* part = control.parentWidget(); part; part = part->parentWidget()) {
        if (part->property(choiceGroupProperty).toBool()) {
            return part;
        }
    }
    return nullptr;
}

void markArrowGroup(QWidget& scope) {
    scope.setProperty(arrowGroupProperty, true);
}

bool isReachedByArrows(const QWidget& control) {
    for (const QWidget* part = control.parentWidget(); part; part = part->parentWidget()) {
        if (part->property(arrowGroupProperty).toBool()) {
            // The arrows start from the group's stop for Tab: without one, nothing reaches it.
            const QList<QWidget*> members = part->findChildren<QWidget*>();
            return std::ranges::any_of(members, [part](const QWidget* member) {
                return (member->focusPolicy() & Qt::TabFocus) != 0 && member->isEnabled() &&
                       member->isVisibleTo(part);
            });
        }
    }
    return false;
}

void letClicksEndTyping(QWidget& area) {
    // A policy that takes clicks would make the area an item that a reader offers to focus.
    area.setFocusPolicy(Qt::NoFocus);
    area.installEventFilter(new ClickFocus(area));
}

void startFocusAt(QWidget& start) {
    // Queued, since a layer takes the focus only as it shows.
    QMetaObject::invokeMethod(
        &start,
        [&start] {
            const QWidget* focused = QApplication::focusWidget();
            if (focused && focused->isAncestorOf(&start)) {
                focusStop(start, Qt::PopupFocusReason);
            }
        },
        Qt::QueuedConnection);
}

void moveFocusWithin(QWidget& scope, const QWidget* extra, bool forward) {
    QWidget* current = scope.window()->focusWidget();
    QWidgetList stops;
    appendOrderedStops(scope, current, stops);
    if (extra) {
        appendOrderedStops(*extra, current, stops);
    }
    // A group of choices is one stop, as radio buttons are: Tab leaves it from whichever choice
    // the arrows moved to, and the arrows alone move within it.
    const QWidget* group = current ? choiceGroupOf(*current) : nullptr;
    if (group && scope.isAncestorOf(group)) {
        stops.removeIf([group, current](const QWidget* stop) {
            return stop != current && group->isAncestorOf(stop);
        });
    }
    if (stops.isEmpty()) {
        scope.setFocus();
        return;
    }
    const qsizetype index = stops.indexOf(current);
    QWidget* next =
        forward ? stops.value(index + 1, stops.front()) : stops.value(index - 1, stops.back());
    if (forward && index < 0) {
        next = firstEntryStop(stops).value_or(next);
    }
    focusStop(*next, forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

QWidgetList focusStops(QWidget& scope) {
    QWidgetList stops;
    appendOrderedStops(scope, nullptr, stops);
    return stops;
}

void placeFocusLast(QWidget& control) {
    control.setProperty(focusLastProperty, true);
}

void passOverOnEntry(QWidget& control) {
    control.setProperty(passedOnEntryProperty, true);
}

std::optional<QWidget*> firstEntryStop(const QWidgetList& stops) {
    const auto first = std::ranges::find_if(
        stops, [](const QWidget* stop) { return !stop->property(passedOnEntryProperty).toBool(); });
    return first == stops.end() ? std::nullopt : std::optional(*first);
}

void focusStop(QWidget& stop, Qt::FocusReason reason) {
    stop.setFocus(reason);
    // A control that passes its focus to a part of itself, as a field to its editor, comes into
    // view whole: a field's error line lies below the editor.
    QWidget* shown = &stop;
    for (QWidget* parent = stop.parentWidget(); parent; parent = parent->parentWidget()) {
        if (parent->focusProxy() == shown) {
            shown = parent;
        }
        if (auto* column = qobject_cast<ScrollColumn*>(parent)) {
            column->revealFocus(*shown);
        } else if (auto* area = qobject_cast<QScrollArea*>(parent)) {
            area->ensureWidgetVisible(shown, 0, 16);
        }
    }
}

} // namespace orvel
