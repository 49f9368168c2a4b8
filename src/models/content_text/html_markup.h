#pragma once

#include "utils/pattern.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The small steps from content HTML to plain text.

namespace orvel {

/// Turns the tags that end paragraphs, headings, items and lines into line breaks.
[[nodiscard]] QString breakLinesAtBlockTags(QString html);
[[nodiscard]] QString removeHtmlTags(const QString& html);
/// Writes each "<" that opens no tag as "&lt;", so that text put in the place of an element
/// cannot make a tag of it with the characters around.
[[nodiscard]] QString escapeStrayTagOpeners(const QString& html);
/// Decodes the seven entities that content uses, and no other.
[[nodiscard]] QString decodeBasicHtmlEntities(QString text);
/// The characters of `html`: its tags removed, then its entities decoded.
[[nodiscard]] QString htmlCharacters(const QString& html);
/// Leaves one space of each run of spaces, and one empty line of each run of those.
[[nodiscard]] QString collapseSpacesAndBlankLines(const QString& text);

/// An element of content HTML, from its opening tag through the first closing tag of its name.
struct ClosedHtmlElement {
    /// The opening tag, whose first group is the name.
    Pattern::Match opening;
    QString tag;
    QString innerHtml;
    qsizetype begin = 0;
    /// Where its closing tag ends.
    qsizetype end = 0;
};

struct HtmlClosingRules {
    Qt::CaseSensitivity caseSensitivity = Qt::CaseSensitive;
    /// The closing tag must stand on the line of the opening one.
    bool withinLine = false;
};

/// The elements, one after another, that `opening` (whose first group is the tag name) begins and
/// the next closing tag of that name ends, as a lazy match of both would find them. Each closing
/// tag is searched for once, not once for each opening before it, so that content whose tags are
/// never closed costs no more than content whose tags are.
[[nodiscard]] QList<ClosedHtmlElement>
closedHtmlElements(const QString& html, const Pattern& opening, HtmlClosingRules rules = {});

/// `html` with each of `elements`, in their order, replaced by what `replacement` gives for it;
/// one for which it gives none, or which overlaps one replaced before it, stays as it is.
[[nodiscard]] QString replaceHtmlElements(
    const QString& html, const QList<ClosedHtmlElement>& elements,
    const std::function<std::optional<QString>(const ClosedHtmlElement&)>& replacement);

} // namespace orvel
