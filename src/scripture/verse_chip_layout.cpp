#include "scripture/verse_chip_layout.h"

#include "scripture/verse_numbering.h"
#include "scripture/versification.h"

#include <QStringTokenizer>

#include <algorithm>
#include <map>
#include <numeric>

namespace orvel {
namespace {

// From 1000 on, a chip value would read as chapter and verse.
constexpr int maxParts = verseKeyChapterUnit - 1;

/// Appends the chip of each real verse of `range` to `chips`.
void appendRealVerses(IndexRange range, const VerseNumbering& numbering, QList<int>& chips) {
    const auto first = VerseAddress::fromKey(range.start);
    const auto last = VerseAddress::fromKey(range.end);
    for (int chapter = first.chapter;
         chapter <= std::min(last.chapter, staticChapterCount(first.book)); ++chapter) {
        for (int verse = 1, count = staticVerseCount(first.book, chapter); verse <= count;
             ++verse) {
            if (const VerseAddress address{first.book, chapter, verse};
                range.contains(address.key())) {
                chips.append(numbering.chipValue(address));
            }
        }
    }
}

/// Verse keys taken by the ranges so far, as disjoint spans from their first key to their last.
using CoveredKeys = std::map<int, int>;

/// The parts of `range` that `covered` lacks, in order; `covered` then takes the range in. A
/// reference from elsewhere may name whole books thousands of times over, and the verses of each
/// would otherwise be walked again.
QList<IndexRange> uncoveredParts(IndexRange range, CoveredKeys& covered) {
    QList<IndexRange> parts;
    int from = range.start;
    auto next = covered.upper_bound(range.start);
    if (next != covered.begin()) {
        from = std::max(from, std::prev(next)->second + 1);
    }
    for (; next != covered.end() && next->first <= range.end; ++next) {
        if (next->first > from) {
            parts.append({from, next->first - 1});
        }
        from = std::max(from, next->second + 1);
    }
    if (from <= range.end) {
        parts.append({from, range.end});
    }

    auto first = covered.upper_bound(range.start);
    if (first != covered.begin() && std::prev(first)->second >= range.start) {
        --first;
    }
    int start = range.start;
    int end = range.end;
    auto last = first;
    for (; last != covered.end() && last->first <= end; ++last) {
        start = std::min(start, last->first);
        end = std::max(end, last->second);
    }
    covered.erase(first, last);
    covered.emplace(start, end);
    return parts;
}

/// Whether `indexReference` has a piece that is not blank, readable or not.
bool namesAnyRange(const QString& indexReference) {
    for (const auto piece : qTokenize(indexReference, u';')) {
        if (!piece.trimmed().isEmpty()) {
            return true;
        }
    }
    return false;
}

} // namespace

VerseChipLayout VerseChipLayout::forPassage(const QString& indexReference,
                                            std::optional<int> partCount) {
    VerseChipLayout layout;
    if (!namesAnyRange(indexReference)) {
        layout.verses.resize(std::clamp(partCount.value_or(0), 0, maxParts));
        std::iota(layout.verses.begin(), layout.verses.end(), 1);
        return layout;
    }

    const VerseNumbering numbering(indexReference);
    // Overlapping ranges must not give two chips for one marker.
    CoveredKeys shownKeys;
    int previousBook = 0;
    for (const auto range : numbering.ranges()) {
        const auto firstChip = static_cast<int>(layout.verses.size());
        for (const IndexRange part : uncoveredParts(range, shownKeys)) {
            appendRealVerses(part, numbering, layout.verses);
        }
        if (layout.verses.size() == firstChip) {
            continue;
        }
        if (firstChip > 0) {
            layout.segmentStarts.insert(firstChip);
            if (range.book() != previousBook) {
                layout.bookBreaks.insert(firstChip, range.book());
            }
        }
        previousBook = range.book();
    }
    return layout;
}

BookAbbreviations VerseChipLayout::bookAbbreviations(const QString& indexReference,
                                                     QStringView bookNameLanguage) {
    const auto books = booksInIndexReference(indexReference);
    return books.size() < 2 ? BookAbbreviations()
                            : distinctBookAbbreviations(books, bookNameLanguage);
}

} // namespace orvel
