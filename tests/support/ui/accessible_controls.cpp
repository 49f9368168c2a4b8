#include "support/ui/accessible_controls.h"

#include "support/ui/ui_driver.h"
#include "utils/literals.h"
#include "views/kit/input/focus_order.h"
#include "views/kit/lists/list_view.h"

#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>
#include <algorithm>
#include <numeric>

namespace orvel::test {

namespace {

void addShownBelow(QAccessibleInterface& node, QList<ShownNode>& shown) {
    for (int index = 0; index < node.childCount(); ++index) {
        QAccessibleInterface* child = node.child(index);
        if (!child || child->state().invisible) {
            continue;
        }
        shown.append({.node = child, .parent = &node, .index = index});
        addShownBelow(*child, shown);
    }
}

void read(QAccessibleInterface& top, AccessibleReading& found) {
    for (const auto& [child, parent, index] : shownNodesBelow(top)) {
        // A reader that goes up from a node must meet what it came down through.
        if (child->parent() != parent || parent->indexOfChild(child) != index) {
            found.faults.append(u"not its parent's child: "_s + describe(*child));
        }
        auto* widget = qobject_cast<QWidget*>(child->object());
        const bool tabbable = widget && (widget->focusPolicy() & Qt::TabFocus) != 0;
        // A field that is read-only for now is still a field; text that only reads is not.
        if (child->role() == QAccessible::EditableText && child->state().readOnly && !tabbable) {
            found.faults.append(u"text that only reads offered as a field: "_s + describe(*child));
        } else if (!isControl(child->role()) && child->state().focusable &&
                   child->text(QAccessible::Name).trimmed().isEmpty()) {
            // A reader that walks the tree meets it as a blank item that it may focus, whether
            // Tab or only a click takes it there.
            found.faults.append((tabbable ? u"a stop for Tab without a name: "_s
                                          : u"an item to focus without a name: "_s) +
                                describe(*child));
        } else if (isControl(child->role())) {
            if (child->text(QAccessible::Name).trimmed().isEmpty()) {
                found.faults.append(u"no name: "_s + describe(*child));
            }
            if (widget && widget->isEnabled() && !child->state().disabled) {
                if (tabbable) {
                    found.reachable.append(widget);
                } else if (!isReachedByArrows(*widget)) {
                    found.faults.append(u"not focusable: "_s + describe(*child));
                }
            }
        }
    }
}

QString describeWidget(QWidget* widget) {
    return describe(*QAccessible::queryAccessibleInterface(widget));
}

/// Where `widget` stands in `top` with every scroll area scrolled to its start, so that places
/// read at different moments compare.
QRect unscrolledPlace(const QWidget& widget, const QWidget& top) {
    QPoint at;
    for (const QWidget* part = &widget; part && part != &top; part = part->parentWidget()) {
        const auto* area =
            part->parentWidget()
                ? qobject_cast<const QScrollArea*>(part->parentWidget()->parentWidget())
                : nullptr;
        at += area && area->widget() == part ? QPoint() : part->pos();
    }
    return {at, widget.size()};
}

/// Whether `next` comes before `previous` in reading order though both stand in one line or one
/// column.
bool goesBack(const QRect& from, const QRect& to, bool rightToLeft) {
    const bool oneLine = to.center().y() >= from.top() && to.center().y() <= from.bottom();
    if (oneLine) {
        return rightToLeft ? to.center().x() > from.right() : to.center().x() < from.left();
    }
    const bool oneColumn = to.left() <= from.right() && to.right() >= from.left();
    return oneColumn && to.bottom() < from.top();
}

/// The innermost scroll area that holds `widget`, if any.
const QAbstractScrollArea* scrollerOf(const QWidget& widget) {
    for (const QWidget* part = widget.parentWidget(); part; part = part->parentWidget()) {
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(part)) {
            return area;
        }
    }
    return nullptr;
}

/// A control that the focus went to, as it was then: a long list may let go of what is far out of
/// view as the focus goes on, so nothing of it is read later. A widget made later at the address
/// of one let go is another, which the guards tell apart.
struct Stop {
    QPointer<const QWidget> widget;
    QRect place;
    QString description;
    const QAbstractScrollArea* scroller = nullptr;
    /// Each widget that holds it, innermost first, and whether it lays out right to left.
    QList<std::pair<QPointer<const QWidget>, bool>> holders;
};

/// Whether `guard` still stands for `widget`.
bool isStill(const QPointer<const QWidget>& guard, const QWidget* widget) {
    return guard && guard == widget;
}

Stop stopAt(QWidget& widget, const QWidget& top) {
    Stop stop{.widget = &widget,
              .place = unscrolledPlace(widget, top),
              .description = describeWidget(&widget),
              .scroller = scrollerOf(widget),
              .holders = {}};
    for (const QWidget* part = widget.parentWidget(); part; part = part->parentWidget()) {
        stop.holders.append({part, part->isRightToLeft()});
    }
    return stop;
}

/// Whether the innermost widget that held both lays out right to left.
bool sharedParentIsRightToLeft(const Stop& a, const Stop& b) {
    for (const auto& [holder, rightToLeft] : a.holders) {
        const auto holds = [&holder](const auto& other) { return isStill(other.first, holder); };
        if (std::ranges::any_of(b.holders, holds)) {
            return rightToLeft;
        }
    }
    return !a.holders.isEmpty() && a.holders.back().second;
}

/// Whether `a` comes before `b` in reading order: lines from the top, each in the direction of the
/// interface.
bool readsBefore(const QRect& a, const QRect& b, bool rightToLeft) {
    const bool oneLine = (b.center().y() >= a.top() && b.center().y() <= a.bottom()) ||
                         (a.center().y() >= b.top() && a.center().y() <= b.bottom());
    if (!oneLine) {
        return a.top() < b.top();
    }
    return rightToLeft ? a.right() > b.right() : a.left() < b.left();
}

/// The controls of `reachable` that Tab meets, in its order, from the first that it meets until it
/// comes back to that one.
QList<Stop> tabRound(const UiDriver& driver, const QWidget& top, const QList<QWidget*>& reachable) {
    const QList<QPointer<QWidget>> guarded(reachable.begin(), reachable.end());
    // The round may begin anywhere in the window, as at a control that a click gave the keyboard
    // to, and then goes through every stop of the window before it comes back.
    const QWidgetList all = top.window()->findChildren<QWidget*>();
    const auto stops = std::ranges::count_if(all, [](const QWidget* widget) {
        return widget->isVisible() && (widget->focusPolicy() & Qt::TabFocus) != 0;
    });
    QList<Stop> round;
    for (qsizetype step = 0; step < 2 * reachable.size() + stops + 8; ++step) {
        driver.press(Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        if (!focus || !guarded.contains(focus)) {
            continue;
        }
        // Back at a control of the round: the one it began with, unless a list let go of that.
        if (std::ranges::any_of(
                round, [focus](const Stop& stop) { return isStill(stop.widget, focus); })) {
            break;
        }
        round.append(stopAt(*focus, top));
    }
    return round;
}

} // namespace

QString describe(QAccessibleInterface& node) {
    const QObject* object = node.object();
    return u"\"%1\" (%2)"_s.arg(node.text(QAccessible::Name),
                                object ? object->objectName() + u' ' +
                                             QString::fromLatin1(object->metaObject()->className())
                                       : QString());
}

QList<ShownNode> shownNodesBelow(QAccessibleInterface& top) {
    QList<ShownNode> shown;
    addShownBelow(top, shown);
    return shown;
}

AccessibleReading readAccessibly(QWidget& top) {
    AccessibleReading found;
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&top);
    read(*root, found);
    // And up from each control, as a reader does from where the focus is.
    for (QWidget* control : found.reachable) {
        for (QAccessibleInterface* node = QAccessible::queryAccessibleInterface(control);
             node != root; node = node->parent()) {
            QAccessibleInterface* parent = node->parent();
            if (!parent || parent->indexOfChild(node) < 0) {
                found.faults.append(u"not its parent's child going up: "_s + describe(*node));
                break;
            }
        }
    }
    return found;
}

LineReading readByLine(QAccessibleTextInterface& text) {
    LineReading reading;
    int start = 0;
    int end = 0;
    for (int at = 0; at < text.characterCount(); at = end) {
        const QString line = text.textAtOffset(at, QAccessible::LineBoundary, &start, &end);
        if (start != at || end <= at) {
            break;
        }
        reading.lines.append(line);
        reading.tops.append(text.characterRect(start).top());
    }
    return reading;
}

QStringList tabbingFaults(const UiDriver& driver, QWidget& top, const QList<QWidget*>& reachable) {
    // A screen that finishes loading while the focus goes round puts other controls in place of
    // those it was read with, as a header that moves a button from one end to the other: the round
    // is then gone again round what it shows now. The focus first goes back to where the round
    // began, so that a control that shows only while the focus is there still counts; and the
    // faults are those of the last round, against what it went round.
    constexpr int rounds = 3;
    QList<QWidget*> controls = reachable;
    // Of those the last round went round, the ones that are still there.
    QList<QPointer<QWidget>> stillThere;
    QList<Stop> round;
    for (int pass = 1;; ++pass) {
        stillThere = {controls.begin(), controls.end()};
        const QPointer<QWidget> start = QApplication::focusWidget();
        round = tabRound(driver, top, controls);
        if (start && start->isVisible() && start->isEnabled()) {
            start->setFocus(Qt::TabFocusReason);
            driver.settle();
        }
        QList<QWidget*> now = readAccessibly(top).reachable;
        if (now == controls || pass == rounds) {
            break;
        }
        controls = std::move(now);
    }
    QStringList faults;
    for (const QPointer<QWidget>& widget : stillThere) {
        // Tab stops at one choice of a group, and the arrows reach the others.
        const QWidget* group = widget ? choiceGroupOf(*widget) : nullptr;
        const auto reached = [&widget, group](const Stop& stop) {
            return isStill(stop.widget, widget) ||
                   (group && stop.widget && group->isAncestorOf(stop.widget));
        };
        if (widget && std::ranges::none_of(round, reached)) {
            faults.append(u"never focused by Tab: "_s + describeWidget(widget));
        }
    }
    if (round.size() < 2) {
        return faults;
    }
    // The round is read from the control that the reading meets first; the step from the last
    // back to it is no step back. Timelines and transport controls keep their direction in a
    // mirrored interface, so each pair is read in the direction of what holds both.
    const auto rightToLeft = [&round](qsizetype a, qsizetype b) {
        return sharedParentIsRightToLeft(round[a], round[b]);
    };
    QList<qsizetype> indexes(round.size());
    std::iota(indexes.begin(), indexes.end(), 0);
    const qsizetype start = *std::ranges::min_element(indexes, [&](qsizetype a, qsizetype b) {
        return readsBefore(round[a].place, round[b].place, rightToLeft(a, b));
    });
    for (qsizetype step = 1; step < round.size(); ++step) {
        const Stop& from = round[(start + step - 1) % round.size()];
        const Stop& to = round[(start + step) % round.size()];
        // What scrolls and what stays beside it have no order of place between them.
        if (from.scroller == to.scroller &&
            goesBack(from.place, to.place, sharedParentIsRightToLeft(from, to))) {
            faults.append(u"Tab goes back from "_s + from.description + u" to "_s + to.description);
        }
    }
    return faults;
}

QString accessibleNameOf(QWidget* widget) {
    QAccessibleInterface* node = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    return node ? node->text(QAccessible::Name) : QString();
}

QString focusedName() {
    return accessibleNameOf(QApplication::focusWidget());
}

QString groupNameOf(QWidget& control) {
    for (QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&control); node;
         node = node->parent()) {
        if (node->role() == QAccessible::Grouping) {
            return node->text(QAccessible::Name);
        }
    }
    return {};
}

std::optional<QString> alertOf(QWidget& widget) {
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&widget);
    if (!node || node->role() != QAccessible::AlertMessage) {
        return std::nullopt;
    }
    return node->text(QAccessible::Name);
}

HeardAlerts::HeardAlerts() {
    qApp->installEventFilter(this);
}

bool HeardAlerts::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        if (const auto name = alertOf(*static_cast<QWidget*>(watched))) {
            _names.append(*name);
        }
    }
    return false;
}

QStringList alertsShown(const QWidget& top) {
    QStringList names;
    for (QWidget* widget : top.findChildren<QWidget*>()) {
        if (const auto name = alertOf(*widget); name && widget->isVisible()) {
            names.append(*name);
        }
    }
    return names;
}

QList<int> rowsUnderAsTheKeyboardGoesDown(const UiDriver& driver, ListView& list,
                                          const QWidget& floating) {
    const auto onScreen = [](const QWidget& widget, const QRect& rect) {
        return QRect(widget.mapToGlobal(rect.topLeft()), rect.size());
    };
    list.setFocus(Qt::TabFocusReason);
    list.setCurrentIndex(list.model()->index(0, 0));
    QList<int> covered;
    for (int row = 1; row < list.model()->rowCount(); ++row) {
        driver.press(Qt::Key_Down);
        driver.settle();
        const QModelIndex current = list.currentIndex();
        if (onScreen(floating, floating.rect())
                .intersects(onScreen(*list.viewport(), list.rowRect(current)))) {
            covered.append(current.row());
        }
    }
    return covered;
}

} // namespace orvel::test
