#pragma once

#include "scripture/verse_text.h"

namespace orvel {

/// A verse or bridge as a text names it, which may leave out the book and the chapter.
struct CitedVerses {
    std::optional<int> book;
    std::optional<int> chapter;
    int verse = 0;
    std::optional<int> endChapter;
    std::optional<int> endVerse;
};

/// Gives the verses of one imported text, taken in order, the chip values of a passage.
class PassageFitter {
public:
    explicit PassageFitter(QStringView indexReference);

    /// None for a verse of another book or chapter, which would otherwise overwrite the passage's
    /// verse of the same number.
    [[nodiscard]] std::optional<VerseText> fit(const CitedVerses& cited, QString text);

private:
    [[nodiscard]] std::optional<VerseText> fitToParts(const CitedVerses& cited, QString text);
    [[nodiscard]] VerseAddress locate(const CitedVerses& cited) const;
    [[nodiscard]] VerseAddress locateBareVerse(const CitedVerses& cited) const;

    VerseNumbering _numbering;
    std::set<BookChapter> _chapters;
    VerseAddress _previous;
};

} // namespace orvel
