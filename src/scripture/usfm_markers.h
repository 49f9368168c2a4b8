#pragma once

#include <QList>
#include <QStringView>

#include <functional>

namespace orvel {

/// What a USFM marker means for the words of a verse.
enum class UsfmMarkerKind {
    book,
    chapter,
    verse,
    /// The verse number as it is printed, up to its closing marker.
    publishedVerse,
    /// A paragraph, poetry line, list item or table cell: the verse goes on.
    paragraph,
    /// A title, heading, introduction or remark: no verse text until the next paragraph.
    heading,
    /// A footnote, cross reference, figure or the like, up to its closing marker.
    aside,
    /// Character styles, milestones and unknown markers: their words stay.
    style,
};

/// One marker and the text up to the next. Both are views into the text that was split.
struct UsfmToken {
    /// Without the backslash, the "+" of nesting, the level number and the closing "*".
    QStringView name;
    bool closes = false;
    QStringView text;

    [[nodiscard]] UsfmMarkerKind kind() const;
};

/// Splits USFM at its markers and hands them to `read` in order, one at a time, until it returns
/// false: a text of millions of markers is never held as a list. Text before the first marker is
/// dropped, and so are word attributes.
void forEachUsfmToken(QStringView usfm, const std::function<bool(const UsfmToken&)>& read);
/// All the markers at once.
[[nodiscard]] QList<UsfmToken> tokenizeUsfm(QStringView usfm);

} // namespace orvel
