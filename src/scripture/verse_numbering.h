#pragma once

#include "scripture/index_reference.h"

namespace orvel {

/// The verses of a marker: one verse, or a bridge that ends at a later verse of the same book.
struct VerseSpan {
    VerseAddress start;
    std::optional<VerseAddress> end;
};

/// Converts between the verses of one passage and the chip values that its chips and markers hold:
/// the verse alone inside one chapter, chapter × 1000 + verse across chapters, and the whole verse
/// key across books.
class VerseNumbering {
public:
    explicit VerseNumbering(QStringView indexReference);

    /// The readable ranges of the passage.
    [[nodiscard]] const QList<IndexRange>& ranges() const { return _ranges; }
    [[nodiscard]] bool contains(VerseAddress verse) const;
    [[nodiscard]] bool touches(BookChapter chapter) const;

    [[nodiscard]] int chipValue(VerseAddress verse) const;

    /// Reads a value by its magnitude. The book and chapter that it lacks come from the range that
    /// holds the verse, else from the first range; without ranges they are 0.
    [[nodiscard]] VerseAddress address(int chipValue) const;
    [[nodiscard]] VerseSpan span(int verseStart, std::optional<int> verseEnd) const;

private:
    enum class Extent { chapter, book, books };

    [[nodiscard]] VerseAddress withBook(int chapter, int verse) const;
    [[nodiscard]] VerseAddress withChapter(int verse) const;

    QList<IndexRange> _ranges;
    Extent _extent = Extent::chapter;
};

/// The range of a marker's verses inside a take's reference; none when it does not hold the first.
[[nodiscard]] std::optional<QString> indexReferenceForVerseMarker(QStringView indexReference,
                                                                  int verseStart,
                                                                  std::optional<int> verseEnd = {});

} // namespace orvel
