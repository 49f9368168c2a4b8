#pragma once

#include <QPoint>

#include <functional>

class QWidget;

namespace orvel {

/// What the menu of a text that the user selects in offers.
struct SelectionMenuActions {
    /// Offered, though greyed, while nothing is selected.
    std::function<void()> copy;
    bool hasSelection = false;
    std::function<void()> selectAll;
};

/// The menu that a right click on selectable text opens at `position` in `text`: Copy and Select
/// All, as every text that the user may select and copy offers them.
void showSelectionMenu(QWidget& text, QPoint position, const SelectionMenuActions& actions);

} // namespace orvel
