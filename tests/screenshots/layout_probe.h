#pragma once

#include <QStringList>

class QWidget;

namespace orvel::test {

/// What a person would see as broken in the window as it stands: a label whose lines are cut
/// short of their height or by the widget that holds it, a piece that reaches past the window's
/// edge, a scroll column whose content is wider than it, a layout whose children are all hidden
/// but whose padding still takes room, a control with the keyboard whose ring its parent cuts, text
/// that hardly stands out from what lies behind it, and an icon button that no tooltip or name
/// explains.
/// Each finding is one line naming the widget and its text, for a look at the picture.
[[nodiscard]] QStringList probeLayout(QWidget& window);

} // namespace orvel::test
