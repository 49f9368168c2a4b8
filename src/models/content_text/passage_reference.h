#pragma once

#include <QString>

#include <optional>

// Content cites passages in these forms, each read here into an index reference:
//
//   form                                 example                            index reference
//   short-link address                   https://HOST/Gen1:1-Gen1:5         01001001-01001005
//   short-link path, "," between parts   Gen1:1,Gen2:3-Gen2:5               01001001-01001001;
//                                                                           01002003-01002005
//   chapter and verse, ":" or "."        Mark 1:1, 1 Sam 3.10               41001001-41001001
//     with a range by "-", "–" or "—"    Mark 1:1–8, Mark 1:40-2:3          41001001-41001008
//   stored index reference, ";" lists    41001001, 41001001-41001008        41001001-41001008
//
// A path piece is a book token ("Gen", "1Sam", see `shortLinkBookNumber`), the chapter, ":" and
// the verse; the end of a range names its book again. In chapter-and-verse text the book is any
// name or abbreviation that `canonicalBookNumber` knows, in any language and letter case, with or
// without a space before the chapter; a range ends on a verse of that chapter or on another
// chapter and verse of that book. Refused: another host, a token or name of no canonical book,
// chapter or verse 0 or above 999, a chapter without a verse, a range that runs backwards or into
// another book, a piece with three bounds, and anything left over around the reference.

namespace orvel {

/// Whether the address begins with "http://" or "https://", the host and "/", in any letter case.
/// No address belongs to an empty host.
[[nodiscard]] bool isShortLinkAddress(const QString& address, const QString& host);

/// The passage that the text cites, as ranges of padded verse keys; none when it cites none.
[[nodiscard]] std::optional<QString> parsePassageReference(const QString& text,
                                                           const QString& shortLinkHost);

/// The short-link host that the program was built with.
[[nodiscard]] QString configuredShortLinkHost();

} // namespace orvel
