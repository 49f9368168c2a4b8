#pragma once

#include <QAccessible>

namespace orvel::test {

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
        return true;
    default:
        return false;
    }
}

} // namespace orvel::test
