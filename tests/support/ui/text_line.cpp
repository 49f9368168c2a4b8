/*
 * Lays the text out with no line width set, so that nothing wraps, and reads the cursor's x off
 * the one line made.
 */
#include "support/ui/text_line.h"

#include <QApplication>
#include <QTextLayout>

namespace orvel::test {

qreal cursorXOnLine(const QString& text, qsizetype at, Qt::LayoutDirection direction) {
    QTextLayout layout(text, QApplication::font());
    QTextOption option;
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    return line.cursorToX(static_cast<int>(at));
}

} // namespace orvel::test
