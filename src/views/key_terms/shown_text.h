#pragma once

#include <QString>

namespace orvel {

/// A text from a peer may be of any size, and wrapping a megabyte of it holds the window for
/// seconds. A word, its rendering and a source's name are read in far less, and a remark in less
/// than the longer length.
inline constexpr qsizetype shownWordLength = 2'000;
inline constexpr qsizetype shownRemarkLength = 10'000;

/// `text` trimmed, and cut with an ellipsis after at most `length` units, between two letters:
/// a letter keeps its marks, as a vowel sign or a stress, and a character both its halves.
[[nodiscard]] QString shownText(const QString& text, qsizetype length);
/// A word or name from elsewhere as a row or a heading shows it: as a term mark's chip does, but
/// cut after `shownWordLength`.
[[nodiscard]] QString shownWord(const QString& text);

} // namespace orvel
