#pragma once

#include <compare>

namespace orvel {

inline constexpr int bookCount = 66;

/// A verse key is book × 1000000 + chapter × 1000 + verse.
inline constexpr int verseKeyBookUnit = 1'000'000;
inline constexpr int verseKeyChapterUnit = 1'000;

/// The most that a verse key holds of a chapter, and of a verse: a number read from outside that
/// is larger belongs to no verse.
inline constexpr int highestChapterOrVerse = 999;

/// As the end of a range, this verse means "to the end of the chapter".
inline constexpr int lastVerseOfChapter = 999;

[[nodiscard]] constexpr bool isBookNumber(int book) {
    return book >= 1 && book <= bookCount;
}

/// One chapter of one book.
struct BookChapter {
    int book = 0;
    int chapter = 0;

    auto operator<=>(const BookChapter&) const = default;
};

/// The three parts of a verse key.
struct VerseAddress {
    int book = 0;
    int chapter = 0;
    int verse = 0;

    [[nodiscard]] static constexpr VerseAddress fromKey(int key) {
        return {key / verseKeyBookUnit, key % verseKeyBookUnit / verseKeyChapterUnit,
                key % verseKeyChapterUnit};
    }
    [[nodiscard]] constexpr int key() const {
        return book * verseKeyBookUnit + chapter * verseKeyChapterUnit + verse;
    }
    [[nodiscard]] constexpr BookChapter bookChapter() const { return {book, chapter}; }

    auto operator<=>(const VerseAddress&) const = default;
};

} // namespace orvel
