/*
 * Reads and writes index references, which are ranges of verse keys joined by ";", and answers
 * questions about them. `parseIndexRange` takes bounds without padding but wants them in order and
 * within one book; the chapter and overlap queries build on it. `parsePaddedIndexRange` wants 8
 * digits in each bound and a valid book number; the book lookups build on it. In a list, a piece
 * that can't be read is skipped and the others still count.
 */
#include "scripture/index_reference.h"

#include "utils/text.h"

#include <QSet>
#include <QStringTokenizer>

#include <algorithm>

namespace orvel {
namespace {

constexpr int boundDigits = 8;
constexpr int largestBound = 99'999'999;

std::optional<int> parseBound(QStringView text) {
    const auto key = parseInt(text);
    // An empty optional compares less than any number, so a failed parse takes the first branch
    // and comes out empty as well.
    return key <= largestBound ? key : std::nullopt;
}

std::optional<int> parsePaddedBound(QStringView text) {
    // With exactly 8 digits the result is at most 99,999,999, so the sum below can't overflow an
    // int.
    if (text.size() != boundDigits) {
        return std::nullopt;
    }
    // A peer's reference may hold tens of thousands of ranges, each read digit by digit.
    int key = 0;
    for (const QChar digit : text) {
        if (digit < u'0' || digit > u'9') {
            return std::nullopt;
        }
        key = key * 10 + (digit.unicode() - u'0');
    }
    return key;
}

std::optional<IndexRange> parseBounds(QStringView range, std::optional<int> (*parse)(QStringView)) {
    // Asking for exactly one dash also refuses a range such as "-5-10", where a sign would be a
    // second dash.
    if (range.count(u'-') != 1) {
        return std::nullopt;
    }
    const auto dash = range.indexOf(u'-');
    const auto start = parse(range.first(dash));
    const auto end = parse(range.sliced(dash + 1));
    if (!start || !end) {
        return std::nullopt;
    }
    return IndexRange{*start, *end};
}

BookChapter chapterOf(int key) {
    return VerseAddress::fromKey(key).bookChapter();
}

} // namespace

QString IndexRange::indexReference() const {
    return verseKeyText(start) + u'-' + verseKeyText(end);
}

QString verseKeyText(int key) {
    return zeroPadded(key, boundDigits);
}

QStringList splitIndexReferences(const QString& indexReference) {
    QStringList ranges;
    for (const auto piece : qTokenize(indexReference, u';')) {
        if (const auto range = piece.trimmed(); !range.isEmpty()) {
            ranges.append(range.toString());
        }
    }
    return ranges;
}

std::optional<IndexRange> parseIndexRange(QStringView range) {
    const auto bounds = parseBounds(range, parseBound);
    // `chaptersTouchedByIndexReference` relies on both bounds being in one book: its loop raises
    // only the chapter, so it would not arrive at an end in a later book.
    if (!bounds || bounds->end < bounds->start ||
        bounds->book() != bounds->end / verseKeyBookUnit) {
        return std::nullopt;
    }
    return bounds;
}

QList<IndexRange> parseIndexRanges(QStringView indexReference) {
    QList<IndexRange> ranges;
    for (const auto piece : qTokenize(indexReference, u';')) {
        if (const auto range = parseIndexRange(piece)) {
            ranges.append(*range);
        }
    }
    return ranges;
}

std::optional<IndexRange> parsePaddedIndexRange(QStringView range) {
    const auto bounds = parseBounds(range, parsePaddedBound);
    return bounds && isBookNumber(bounds->book()) ? bounds : std::nullopt;
}

std::optional<int> bookNumberFromIndexReference(QStringView range) {
    const auto bounds = parsePaddedIndexRange(range);
    return bounds ? std::optional(bounds->book()) : std::nullopt;
}

QList<int> booksInIndexReference(const QString& indexReference) {
    QList<int> books;
    // A reference may name the same few books thousands of times.
    QSet<int> seen;
    for (const auto piece : qTokenize(indexReference, u';')) {
        if (const auto book = bookNumberFromIndexReference(piece.trimmed());
            book && !seen.contains(*book)) {
            seen.insert(*book);
            books.append(*book);
        }
    }
    return books;
}

std::set<BookChapter> chaptersTouchedByIndexReference(QStringView indexReference) {
    auto ranges = parseIndexRanges(indexReference);
    // In order, so that a chapter that many ranges share is visited once.
    std::ranges::sort(ranges);
    std::set<BookChapter> chapters;
    BookChapter unvisited;
    for (const auto range : std::as_const(ranges)) {
        const auto last = chapterOf(range.end);
        // With chapters 1 to 3 and then 2 to 5 of one book, the first range leaves `unvisited` at
        // 4, so the second adds only 4 and 5. Chapters thus arrive in ascending order, which makes
        // the end the right insertion hint.
        for (auto at = std::max(chapterOf(range.start), unvisited); at <= last; ++at.chapter) {
            chapters.insert(chapters.end(), at);
        }
        // The maximum keeps a range nested in an earlier one from moving the mark back: after
        // chapters 1 to 5, a range over 2 to 3 leaves it at 6.
        unvisited = std::max(unvisited, BookChapter{last.book, last.chapter + 1});
    }
    return chapters;
}

bool referenceSpansMultipleChapters(QStringView indexReference) {
    const auto ranges = parseIndexRanges(indexReference);
    // `front` is called only when there is a range to test, so a reference without a readable
    // range gives false.
    return std::ranges::any_of(ranges, [&](IndexRange range) {
        const auto first = chapterOf(ranges.front().start);
        return chapterOf(range.start) != first || chapterOf(range.end) != first;
    });
}

bool indexRangesOverlap(QStringView first, QStringView second) {
    const auto others = parseIndexRanges(second);
    return std::ranges::any_of(parseIndexRanges(first), [&](IndexRange range) {
        return std::ranges::any_of(others, [&](IndexRange other) { return range.overlaps(other); });
    });
}

} // namespace orvel
