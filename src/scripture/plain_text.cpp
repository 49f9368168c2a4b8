/*
 * Writes verses as lines of reference, tab and text, and reads such lines back along with looser
 * forms. When reading, `readLine` separates the reference from the text, `readReference` takes off
 * a book name, and `readNumbers` reads chapter and verse. A `PassageFitter` then places the
 * result, so lines are handled strictly in order. Lines that cannot be read or placed are counted
 * rather than ending the import.
 */
#include "scripture/plain_text.h"

#include "scripture/book_codes.h"
#include "scripture/book_names.h"
#include "scripture/passage_fitter.h"
#include "utils/literals.h"
#include "utils/pattern.h"
#include "utils/text.h"

#include <algorithm>

namespace orvel {
namespace {

/// A reference and whatever follows it.
struct CitedLine {
    CitedVerses cited;
    QString rest;
};

std::optional<CitedLine> readNumbers(const QString& text, std::optional<int> book) {
    // The groups are chapter, verse, end chapter and end verse: "3:36-4:2" fills all four, "16-18"
    // only the second and fourth. Nine digits at most keep a verse within an int. A blank or the
    // end must follow, so "3rd" is no reference.
    static const Pattern numbers(
        uR"(^(?:(\d{1,3})[:.])?(\d{1,9})(?: ?[-–] ?(?:(\d{1,3})[:.])?(\d{1,9}))?[.):]?(?:\s+|$))");
    const auto match = numbers.firstMatch(text);
    if (!match) {
        return std::nullopt;
    }
    const CitedVerses cited{.book = book,
                            .chapter = parseInt(match->capturedView(1)),
                            .verse = match->capturedView(2).toInt(),
                            .endChapter = parseInt(match->capturedView(3)),
                            .endVerse = parseInt(match->capturedView(4))};
    return CitedLine{cited, text.mid(match->capturedEnd())};
}

std::optional<CitedLine> readReference(const QString& text) {
    static const Pattern bookName(uR"(^([123]?[^\d\t]{1,40}?)\.? ?(?=\d{1,3}[:.]\d))");
    if (const auto match = bookName.firstMatch(text)) {
        const auto name = match->captured(1);
        // A name all in capitals is tried as a code first, then as a name, so that both "JHN" and
        // "JOHN" can be looked up.
        const auto code = name == name.toUpper() ? bookNumberFromUsfmCode(name) : std::nullopt;
        const auto book = code ? code : exactBookNumber(name);
        // The code for an unknown book is accepted too, but leaves the book empty.
        if (book || name == unknownBookCode) {
            return readNumbers(text.mid(match->capturedEnd()), book);
        }
    }
    return readNumbers(text, std::nullopt);
}

std::optional<CitedLine> readLine(const QString& line) {
    if (const auto tab = line.indexOf(u'\t'); tab >= 0) {
        // The tab separates only if everything before it is a reference. Then the text may itself
        // begin with a number: "16", a tab and "3 men" keeps "3 men". In "16 In the", a tab and
        // "world", the tab belongs to the text.
        if (const auto head = readReference(trim(line.first(tab))); head && head->rest.isEmpty()) {
            return CitedLine{head->cited, line.mid(tab + 1)};
        }
    }
    return readReference(line);
}

} // namespace

QString plainTextReference(const VerseSpan& span) {
    const auto& [start, end] = span;
    auto reference = usfmBookCode(start.book) + u" %1:%2"_s.arg(start.chapter).arg(start.verse);
    if (!end) {
        return reference;
    }
    if (end->chapter == start.chapter) {
        return reference + u"-%1"_s.arg(end->verse);
    }
    return reference + u"-%1:%2"_s.arg(end->chapter).arg(end->verse);
}

QString serializePlainText(QStringView indexReference, const QList<VerseText>& verses) {
    const VerseNumbering numbering(indexReference);
    QStringList lines;
    for (const auto& [verse, span] : placeVerseTexts(numbering, verses)) {
        const auto reference = numbering.ranges().isEmpty()
                                   ? verseNumbersText(verse.verseStart, verse.verseEnd)
                                   : plainTextReference(span);
        lines.append(reference + u'\t' + verse.text);
    }
    return lines.join(u'\n');
}

VerseTextImportResult parsePlainText(QStringView text, QStringView indexReference) {
    PassageFitter fitter(indexReference);
    VerseTextImportResult result;
    qsizetype lineCount = 0;
    // Line by line, as `splitLines` splits, without a copy of the whole text as a list.
    const auto isBreak = [](QChar c) { return c == u'\n' || c == u'\r'; };
    for (QStringView rest = text; !rest.isEmpty();) {
        const QStringView line = rest.first(std::ranges::find_if(rest, isBreak) - rest.begin());
        rest = rest.sliced(line.size());
        // Steps over one break, with "\r\n" as a single one. At the end of the text nothing is
        // left and the loop stops.
        rest = rest.mid(rest.startsWith(u"\r\n") ? 2 : 1);
        if (isBlank(line)) {
            continue;
        }
        // Skipped lines count towards the limit as well. The verses read so far are dropped, so a
        // cut text never gives a partial import.
        if (++lineCount > mostImportedVerses) {
            return {.isCut = true};
        }
        const auto cited = readLine(trim(line));
        // A reference with nothing after it still gives a verse, with empty text.
        if (const auto verse = cited ? fitter.fit(cited->cited, trim(cited->rest)) : std::nullopt) {
            result.verses.append(*verse);
        } else {
            ++result.skipped;
        }
    }
    return result;
}

} // namespace orvel
