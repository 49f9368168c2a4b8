#pragma once

#include <QAccessible>
#include <QList>
#include <QObject>
#include <QStringList>

#include <optional>

class QWidget;

namespace orvel {
class ListView;
} // namespace orvel

namespace orvel::test {

class UiDriver;

/// Whether a screen reader takes a node of this role for a control, which must have a name and be
/// reached by the keyboard.
inline bool isControl(QAccessible::Role role) {
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::PageTab:
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::Slider:
    case QAccessible::MenuItem:
        return true;
    default:
        return false;
    }
}

/// What a screen reader speaks as the widget's name; nothing for no widget.
[[nodiscard]] QString accessibleNameOf(QWidget* widget);
/// The name of what holds the keyboard's focus; nothing when nothing does.
[[nodiscard]] QString focusedName();
/// The name of the nearest group around `control`, which a screen reader speaks as the keyboard
/// comes into it; nothing when no group holds it.
[[nodiscard]] QString groupNameOf(QWidget& control);

/// What a screen reader speaks of `widget` as it appears: its name, when it is an alert.
[[nodiscard]] std::optional<QString> alertOf(QWidget& widget);
/// The names of the alerts that show below `top`.
[[nodiscard]] QStringList alertsShown(const QWidget& top);

/// The names of the alerts that showed anywhere while it lives, in order: a reader speaks an alert
/// as it shows.
class HeardAlerts final : public QObject {
public:
    HeardAlerts();
    [[nodiscard]] const QStringList& names() const { return _names; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QStringList _names;
};

/// A node as a fault names it: its name, object name and class.
[[nodiscard]] QString describe(QAccessibleInterface& node);

/// A node that a reader meets going down the tree, with the node that lists it and its place in
/// that list, which a reader going up again must find it at.
struct ShownNode {
    QAccessibleInterface* node = nullptr;
    QAccessibleInterface* parent = nullptr;
    int index = 0;
};
/// The nodes below `top` that show, in the order in which a reader goes down the tree: a node
/// that is invisible is passed over with all that it holds.
[[nodiscard]] QList<ShownNode> shownNodesBelow(QAccessibleInterface& top);

/// What a keyboard and a screen reader find of what shows below `top`: controls, and other stops
/// for Tab, without a name,
/// enabled controls that the keyboard cannot reach, text that can only be read but is offered
/// as a field to type in, and nodes whose parent does not list them, going down from `top` or up
/// from a control.
struct AccessibleReading {
    QStringList faults;
    QList<QWidget*> reachable;
};
[[nodiscard]] AccessibleReading readAccessibly(QWidget& top);

/// Tabs once round what shows in `top`, and says which of `reachable` the focus never met, and
/// where it went against the reading order: down a column, and along a line in the direction of
/// the interface. When the controls change meanwhile, as a screen ends its loading, it goes round
/// again what shows then. The focus goes back to where it was, while that still shows.
[[nodiscard]] QStringList tabbingFaults(const UiDriver& driver, QWidget& top,
                                        const QList<QWidget*>& reachable);

/// Moves the keyboard down `list` from its first row to its last, and gives the rows where it
/// stopped with a part of `floating`, a button over the list, on top of it.
[[nodiscard]] QList<int> rowsUnderAsTheKeyboardGoesDown(const UiDriver& driver, ListView& list,
                                                        const QWidget& floating);

/// What a reader meets reading a text line by line from its start: each line, and the top of its
/// first character on the screen. It stops at a line that does not begin where the last one ended.
struct LineReading {
    QStringList lines;
    QList<int> tops;
};
[[nodiscard]] LineReading readByLine(QAccessibleTextInterface& text);

} // namespace orvel::test
