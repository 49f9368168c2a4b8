#pragma once

#include "scripture/verse_key.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <set>

// An index reference is the stored form of a passage: ranges joined by ";", each two 8-digit verse
// keys joined by "-", as in "43003016-43003018;43004001-43004999".

namespace orvel {

/// A range of verse keys, both ends included.
struct IndexRange {
    int start = 0;
    int end = 0;

    [[nodiscard]] constexpr int book() const { return start / verseKeyBookUnit; }
    [[nodiscard]] constexpr bool contains(int key) const { return start <= key && key <= end; }
    [[nodiscard]] constexpr bool contains(IndexRange other) const {
        return start <= other.start && other.end <= end;
    }
    [[nodiscard]] constexpr bool overlaps(IndexRange other) const {
        return start <= other.end && other.start <= end;
    }

    /// The two padded bounds joined by "-".
    [[nodiscard]] QString indexReference() const;

    auto operator<=>(const IndexRange&) const = default;
};

/// A verse key padded to 8 digits.
[[nodiscard]] QString verseKeyText(int key);

/// The ranges of a reference as text: trimmed, without empty ones.
[[nodiscard]] QStringList splitIndexReferences(const QString& indexReference);

/// One range that runs forward inside one book. The bounds need not be padded.
[[nodiscard]] std::optional<IndexRange> parseIndexRange(QStringView range);

/// Every range of a reference that `parseIndexRange` can read, in order.
[[nodiscard]] QList<IndexRange> parseIndexRanges(QStringView indexReference);

/// Exactly two 8-digit bounds, the first in one of the 66 books; their order is not checked.
[[nodiscard]] std::optional<IndexRange> parsePaddedIndexRange(QStringView range);

/// The book of a single range with 8-digit bounds; none for a list.
[[nodiscard]] std::optional<int> bookNumberFromIndexReference(QStringView range);

/// The distinct books of a reference, in order of appearance.
[[nodiscard]] QList<int> booksInIndexReference(const QString& indexReference);

[[nodiscard]] std::set<BookChapter> chaptersTouchedByIndexReference(QStringView indexReference);
[[nodiscard]] bool referenceSpansMultipleChapters(QStringView indexReference);

/// Whether some range of one reference shares a verse with some range of the other.
[[nodiscard]] bool indexRangesOverlap(QStringView first, QStringView second);

} // namespace orvel
