#pragma once

#include <QString>
#include <QStringList>

// The small HTML that assistant answers are shown and read aloud in: paragraphs, level-3 headings
// and unordered lists.

namespace orvel {

/// "&", "<" and ">" as entities; quotation marks stay as they are.
[[nodiscard]] QString escapeHtmlText(const QString& text);

/// Appends the title as a heading and the items that are not blank, trimmed, as a list; nothing
/// at all when every item is blank.
void writeHtmlListSection(QString& buffer, const QString& title, const QStringList& items);

} // namespace orvel
