/*
 * Writes verses as USFM in two ways. serializeUsfm places the texts of a passage and emits book
 * and chapter lines when these change, while serializeUsfmBookChapterLines writes whole chapters
 * and fills their gaps with empty verses. Both build their verse lines through verseLine, which
 * strips backslashes from the text.
 */
#include "scripture/usfm_writer.h"

#include "scripture/book_codes.h"
#include "scripture/versification.h"
#include "utils/literals.h"

#include <algorithm>

namespace orvel {
namespace {

QString verseLine(const QString& numbers, QString text = {}) {
    // A backslash in the text would begin a marker.
    text = flattenVerseText(text.remove(u'\\'));
    // One arg call with both values fills the placeholders in a single pass, so a "%1" inside the
    // text stays as it is.
    return text.isEmpty() ? u"\\v %1"_s.arg(numbers) : u"\\v %1 %2"_s.arg(numbers, text);
}

// A verse marker cannot reach into the next chapter, so such a bridge keeps its end in the
// published number, which other readers only display.
QString verseLine(const VerseSpan& span, const QString& text) {
    const auto& [start, end] = span;
    // A span from 1:31 to 2:3 gives "\v 31 \vp 31-2:3\vp*" before the text.
    if (end && end->chapter != start.chapter) {
        return verseLine(
            u"%1 \\vp %1-%2:%3\\vp*"_s.arg(start.verse).arg(end->chapter).arg(end->verse), text);
    }
    return verseLine(verseNumbersText(start.verse, end ? std::optional(end->verse) : std::nullopt),
                     text);
}

QStringList chapterOpening(int chapter) {
    return {u"\\c %1"_s.arg(chapter), u"\\p"_s};
}

// `written` is the highest verse covered so far. With five verses and one slot for 2-3, this
// writes an empty 1, the bridge, then empty 4 and 5.
QStringList wholeChapterVerses(QList<UsfmVerseSlot> verseSlots, int verseCount) {
    std::ranges::stable_sort(verseSlots, {}, &UsfmVerseSlot::verse);
    QStringList lines;
    int written = 0;
    const auto writeEmptyUpTo = [&](int last) {
        while (written < std::min(last, verseCount)) {
            lines.append(verseLine(QString::number(++written)));
        }
    };
    for (const auto& [verse, endVerse, text] : std::as_const(verseSlots)) {
        // Skips a verse that an earlier slot or bridge covers; the stable sort lets the first of
        // equals win. Slots beyond verseCount are all kept, even repeated ones.
        if (verse <= std::min(written, verseCount)) {
            continue;
        }
        writeEmptyUpTo(verse - 1);
        const auto end = endVerse > verse ? endVerse : std::nullopt;
        lines.append(verseLine(verseNumbersText(verse, end), text));
        written = std::max(written, end.value_or(verse));
    }
    writeEmptyUpTo(verseCount);
    return lines;
}

} // namespace

QString serializeUsfm(QStringView indexReference, const QList<VerseText>& verses) {
    const VerseNumbering numbering(indexReference);
    // Without ranges the verses are bare part numbers: they go under book 0, chapter 1, and keep
    // their numbers as given.
    const bool hasOnlyParts = numbering.ranges().isEmpty();
    QStringList lines;
    std::optional<BookChapter> open;
    for (const auto& [verse, span] : placeVerseTexts(numbering, verses)) {
        const auto chapter = hasOnlyParts ? BookChapter{0, 1} : span.start.bookChapter();
        // `open` still holds the previous verse's chapter here, so it may only be updated after
        // both checks.
        if (!open || open->book != chapter.book) {
            lines.append(u"\\id "_s + usfmBookCode(chapter.book));
        }
        if (open != chapter) {
            lines.append(chapterOpening(chapter.chapter));
        }
        open = chapter;
        lines.append(hasOnlyParts
                         ? verseLine(verseNumbersText(verse.verseStart, verse.verseEnd), verse.text)
                         : verseLine(span, verse.text));
    }
    return lines.join(u'\n');
}

QStringList serializeUsfmBookChapterLines(int book,
                                          const QMap<int, QList<UsfmVerseSlot>>& slotsByChapter) {
    QStringList lines;
    for (const auto& [chapter, verseSlots] : slotsByChapter.asKeyValueRange()) {
        lines.append(chapterOpening(chapter));
        lines.append(wholeChapterVerses(verseSlots, staticVerseCount(book, chapter)));
    }
    return lines;
}

} // namespace orvel
