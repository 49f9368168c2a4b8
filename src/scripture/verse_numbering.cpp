/*
 * Translates between short chip values and full verse addresses within the ranges of a passage.
 * The constructor decides how much a chip value must spell out; chipValue drops the parts that the
 * passage makes plain, and address finds them again from the ranges. span resolves both ends of a
 * marker this way, and indexReferenceForVerseMarker turns them into a reference clipped to one
 * range.
 */
#include "scripture/verse_numbering.h"

#include "scripture/versification.h"

#include <algorithm>

namespace orvel {
namespace {

/// Compared by parts, since a chip value from a file can be any number.
bool holds(IndexRange range, VerseAddress verse) {
    return VerseAddress::fromKey(range.start) <= verse && verse <= VerseAddress::fromKey(range.end);
}

} // namespace

VerseNumbering::VerseNumbering(QStringView indexReference)
    : _ranges(parseIndexRanges(indexReference)) {
    const auto inOtherBook = [this](IndexRange range) {
        // Not reached for an empty list, so front() has an element.
        return range.book() != _ranges.front().book();
    };
    if (std::ranges::any_of(_ranges, inOtherBook)) {
        _extent = Extent::books;
    } else if (referenceSpansMultipleChapters(indexReference)) {
        _extent = Extent::book;
    }
}

bool VerseNumbering::contains(VerseAddress verse) const {
    return std::ranges::any_of(_ranges, [&](IndexRange range) { return holds(range, verse); });
}

bool VerseNumbering::touches(BookChapter chapter) const {
    return std::ranges::any_of(_ranges, [&](IndexRange range) {
        return VerseAddress::fromKey(range.start).bookChapter() <= chapter &&
               chapter <= VerseAddress::fromKey(range.end).bookChapter();
    });
}

// For 45008028 the chip is 28 within one chapter, 8028 within one book, and the full key across
// books.
int VerseNumbering::chipValue(VerseAddress verse) const {
    if (_extent != Extent::books) {
        verse.book = 0;
    }
    if (_extent == Extent::chapter) {
        verse.chapter = 0;
    }
    return verse.key();
}

VerseAddress VerseNumbering::address(int chipValue) const {
    const auto parts = VerseAddress::fromKey(chipValue);
    // This check must come first, because withBook and withChapter fall back on the first range.
    if (chipValue >= verseKeyBookUnit || _ranges.isEmpty()) {
        return parts;
    }
    return chipValue >= verseKeyChapterUnit ? withBook(parts.chapter, parts.verse)
                                            : withChapter(chipValue);
}

VerseSpan VerseNumbering::span(int verseStart, std::optional<int> verseEnd) const {
    const auto start = address(verseStart);
    if (!verseEnd) {
        return {start, std::nullopt};
    }
    // The end takes its missing parts from the resolved start: after 45008028, an end of 30
    // becomes 45008030.
    auto end = VerseAddress::fromKey(*verseEnd);
    if (*verseEnd < verseKeyBookUnit) {
        end.book = start.book;
    }
    if (*verseEnd < verseKeyChapterUnit) {
        end.chapter = start.chapter;
    }
    // An end in another book, or not after the start, is dropped and leaves a single verse.
    return {start, end.book == start.book && end > start ? std::optional(end) : std::nullopt};
}

VerseAddress VerseNumbering::withBook(int chapter, int verse) const {
    for (const auto range : _ranges) {
        if (const VerseAddress candidate{range.book(), chapter, verse}; holds(range, candidate)) {
            return candidate;
        }
    }
    // No range holds the verse, so a book whose ranges touch the chapter is preferred, then the
    // first range's book.
    const auto inChapter = std::ranges::find_if(
        _ranges, [&](IndexRange range) { return touches({range.book(), chapter}); });
    return {(inChapter != _ranges.end() ? *inChapter : _ranges.front()).book(), chapter, verse};
}

VerseAddress VerseNumbering::withChapter(int verse) const {
    for (const auto range : _ranges) {
        const auto first = VerseAddress::fromKey(range.start);
        const int lastChapter =
            std::min(VerseAddress::fromKey(range.end).chapter, staticChapterCount(first.book));
        for (int chapter = first.chapter; chapter <= lastChapter; ++chapter) {
            const VerseAddress candidate{first.book, chapter, verse};
            // In a range from 8:20 to 9:10, verse 5 fails in chapter 8 and is found as 9:5. The
            // count is needed because holds alone would accept 8:60, which sorts before 9:10.
            if (verse <= staticVerseCount(first.book, chapter) && holds(range, candidate)) {
                return candidate;
            }
        }
    }
    // A verse that fits nowhere still gets the first chapter, so a result may lie outside the
    // ranges.
    const auto first = VerseAddress::fromKey(_ranges.front().start);
    return {first.book, first.chapter, verse};
}

std::optional<QString> indexReferenceForVerseMarker(QStringView indexReference, int verseStart,
                                                    std::optional<int> verseEnd) {
    const VerseNumbering numbering(indexReference);
    const auto [start, end] = numbering.span(verseStart, verseEnd);
    for (const auto range : numbering.ranges()) {
        if (holds(range, start)) {
            // With a range that ends at 8:30, a marker for 8:28 to 8:35 gives 8:28 to 8:30.
            const auto last = std::min(end.value_or(start), VerseAddress::fromKey(range.end));
            return IndexRange{start.key(), last.key()}.indexReference();
        }
    }
    return std::nullopt;
}

} // namespace orvel
