#pragma once

#include <QString>

// The small steps from content HTML to plain text.

namespace orvel {

/// Turns the tags that end paragraphs, headings, items and lines into line breaks.
[[nodiscard]] QString breakLinesAtBlockTags(QString html);
[[nodiscard]] QString removeHtmlTags(const QString& html);
/// Decodes the seven entities that content uses, and no other.
[[nodiscard]] QString decodeBasicHtmlEntities(QString text);
/// The characters of `html`: its tags removed, then its entities decoded.
[[nodiscard]] QString htmlCharacters(const QString& html);
/// Leaves one space of each run of spaces, and one empty line of each run of those.
[[nodiscard]] QString collapseSpacesAndBlankLines(const QString& text);

} // namespace orvel
