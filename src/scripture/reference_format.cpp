#include "scripture/reference_format.h"

#include "scripture/book_codes.h"
#include "scripture/book_names.h"
#include "scripture/index_reference.h"
#include "utils/literals.h"
#include "utils/text.h"

namespace orvel {
namespace {

/// A range whose bounds name verses. None for a bound in no chapter, for an end in no book or on a
/// chapter's heading, verse 0, or for an end before the start, which is no range at all and would
/// read as one that runs backwards ("John 3:16–1"). A start on a heading starts at the chapter's
/// first verse.
std::optional<IndexRange> readableRange(QStringView text) {
    auto range = parsePaddedIndexRange(text);
    if (!range || range->end < range->start) {
        return std::nullopt;
    }
    const auto start = VerseAddress::fromKey(range->start);
    const auto end = VerseAddress::fromKey(range->end);
    if (start.chapter == 0 || end.chapter == 0 || end.verse == 0 || !isBookNumber(end.book)) {
        return std::nullopt;
    }
    if (start.verse == 0) {
        ++range->start;
    }
    return range;
}

// The numbers are joined as they are, without a pattern to fill in: a whole Bible's list of
// passages formats thousands of these as it is shown. A range that ends in another book names that
// book, `endBook`, before its end: "Genesis 50:26–Exodus 1:1".
QString chapterAndVerseText(IndexRange range, const QString& endBook) {
    const auto start = VerseAddress::fromKey(range.start);
    const auto end = VerseAddress::fromKey(range.end);
    const bool oneBook = start.book == end.book;
    const bool oneChapter = oneBook && start.chapter == end.chapter;
    const QString startChapter = QString::number(start.chapter);
    const QString endChapter =
        (oneBook ? QString() : endBook + u' ') + QString::number(end.chapter);
    if (start.verse == 1 && end.verse == lastVerseOfChapter) {
        return oneChapter ? startChapter : startChapter + u'–' + endChapter;
    }
    const QString first = startChapter + u':' + QString::number(start.verse);
    if (!oneChapter) {
        return first + u'–' + endChapter + u':' + QString::number(end.verse);
    }
    return start.verse == end.verse ? first : first + u'–' + QString::number(end.verse);
}

int endBookOf(IndexRange range) {
    return range.end / verseKeyBookUnit;
}

/// The name of the book that a range ends in, looked up only when it is another book.
QString endBookName(IndexRange range, QStringView uiLanguage) {
    const int book = endBookOf(range);
    return book == range.book() ? QString() : localizedBookName(book, uiLanguage);
}

} // namespace

QString bookWithReference(const QString& book, const QString& reference) {
    if (!book.isRightToLeft() || reference.isEmpty()) {
        return book + u' ' + reference;
    }
    // Bare of marks of its own, so that nothing in it reaches past the isolate.
    QString isolated = reference;
    isolated.removeIf(isDirectionMark);
    return book + u" \u2068"_s + isolated + u'\u2069';
}

std::optional<QString> formatIndexReference(QStringView range, QStringView uiLanguage) {
    const auto bounds = readableRange(range);
    if (!bounds) {
        return std::nullopt;
    }
    return bookWithReference(localizedBookName(bounds->book(), uiLanguage),
                             chapterAndVerseText(*bounds, endBookName(*bounds, uiLanguage)));
}

std::optional<QString> formatIndexReferences(const QString& indexReference,
                                             QStringView uiLanguage) {
    QStringList texts;
    for (const auto& range : splitIndexReferences(indexReference)) {
        const auto text = formatIndexReference(range, uiLanguage);
        if (!text) {
            return std::nullopt;
        }
        texts.append(*text);
    }
    return texts.isEmpty() ? std::nullopt : std::optional(texts.join(u"; "));
}

std::optional<QString> referenceOnlyFromIndexReference(QStringView range, QStringView uiLanguage) {
    const auto bounds = readableRange(range);
    return bounds ? std::optional(chapterAndVerseText(*bounds, endBookName(*bounds, uiLanguage)))
                  : std::nullopt;
}

QString usfmPassageReferenceForFilename(const QString& indexReference) {
    auto ranges = splitIndexReferences(indexReference);
    for (auto& range : ranges) {
        if (const auto bounds = readableRange(range)) {
            range = u"%1 %2"_s.arg(usfmBookCode(bounds->book()),
                                   chapterAndVerseText(*bounds, usfmBookCode(endBookOf(*bounds))));
        }
    }
    return ranges.join(u"; ");
}

} // namespace orvel
