#pragma once

#include <QString>

namespace orvel {

/// In UTF-16 units: far more than anyone types into a comment or a verse, and as much as the
/// composer takes. A text from another install can be of any length, and laying all of it out
/// would hold the window for as long as it is shown.
inline constexpr qsizetype longestShownText = 10'000;

/// The text, or its beginning cut with an ellipsis when it is longer than anyone would read here.
[[nodiscard]] QString shownText(const QString& text);
/// A verse's back translation or transcription as `shownText` gives it, without the embeddings,
/// overrides and isolates by which a text from another install could turn its words around. A
/// quote is made from, and found in, this form; what is stored keeps them.
[[nodiscard]] QString shownVerseText(const QString& text);

} // namespace orvel
