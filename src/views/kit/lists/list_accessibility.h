#pragma once

#include <QString>

class QAccessibleInterface;
class QModelIndex;

namespace orvel {

class ListView;

/// A list as a reader meets it: a list of rows, each named by its model and offering what a tap,
/// and where the list has one, a menu of the row do. The toolkit's own cells offer a selection
/// that the kit's lists never make.
[[nodiscard]] QAccessibleInterface* listAccessibility(ListView& list);

/// What a reader calls a row, leaving aside which of its buttons holds the keyboard.
[[nodiscard]] QString accessibleRowName(const QModelIndex& index);

} // namespace orvel
