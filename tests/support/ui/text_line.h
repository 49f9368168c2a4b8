#pragma once

#include <QString>

namespace orvel::test {

/// Where the cursor before the character at `at` stands, in pixels from the left, with `text` laid
/// out on one line of the given direction in the application's font: what tells the order in which
/// the parts of a text of mixed directions show.
[[nodiscard]] qreal cursorXOnLine(const QString& text, qsizetype at, Qt::LayoutDirection direction);

} // namespace orvel::test
