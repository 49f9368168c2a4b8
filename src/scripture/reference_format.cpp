#include "scripture/reference_format.h"

#include "scripture/book_codes.h"
#include "scripture/book_names.h"
#include "scripture/index_reference.h"
#include "utils/literals.h"
#include "utils/text.h"

namespace orvel {
namespace {

// The numbers are joined as they are, without a pattern to fill in: a whole Bible's list of
// passages formats thousands of these as it is shown.
QString chapterAndVerseText(IndexRange range) {
    const auto start = VerseAddress::fromKey(range.start);
    const auto end = VerseAddress::fromKey(range.end);
    const bool oneChapter = start.chapter == end.chapter;
    const QString startChapter = QString::number(start.chapter);
    if (start.verse == 1 && end.verse == lastVerseOfChapter) {
        return oneChapter ? startChapter : startChapter + u'–' + QString::number(end.chapter);
    }
    const QString first = startChapter + u':' + QString::number(start.verse);
    if (!oneChapter) {
        return first + u'–' + QString::number(end.chapter) + u':' + QString::number(end.verse);
    }
    return start.verse == end.verse ? first : first + u'–' + QString::number(end.verse);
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
    const auto bounds = parsePaddedIndexRange(range);
    if (!bounds) {
        return std::nullopt;
    }
    return bookWithReference(localizedBookName(bounds->book(), uiLanguage),
                             chapterAndVerseText(*bounds));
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

std::optional<QString> referenceOnlyFromIndexReference(QStringView range) {
    const auto bounds = parsePaddedIndexRange(range);
    return bounds ? std::optional(chapterAndVerseText(*bounds)) : std::nullopt;
}

QString usfmPassageReferenceForFilename(const QString& indexReference) {
    auto ranges = splitIndexReferences(indexReference);
    for (auto& range : ranges) {
        if (const auto bounds = parsePaddedIndexRange(range)) {
            range = u"%1 %2"_s.arg(usfmBookCode(bounds->book()), chapterAndVerseText(*bounds));
        }
    }
    return ranges.join(u"; ");
}

} // namespace orvel
