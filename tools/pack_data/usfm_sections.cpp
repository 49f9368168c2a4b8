/*
 * Finds the section headings of USFM books with the verses each one covers, and writes them as a
 * JSON passage list. `readUsfmSections` holds a heading back until the next verse, which opens a
 * section with it; the verses after that move the section's end forward. `passageListOf` then
 * sorts the sections and derives each entry's id and reference from its verse range.
 */
#include "usfm_sections.h"

#include "scripture/book_codes.h"
#include "scripture/book_names.h"
#include "scripture/reference_format.h"
#include "scripture/usfm_markers.h"
#include "utils/json_record.h"
#include "utils/pattern.h"
#include "utils/text.h"

#include <algorithm>
#include <span>

namespace orvel {
namespace {

/// The words of the heading that `tokens` starts with, without its notes.
QString headingText(std::span<const UsfmToken> tokens) {
    // `tokens` must not be empty, as the first one is the heading itself.
    QString words = tokens.front().text.toString();
    QStringView aside;
    for (const UsfmToken& token : tokens.subspan(1)) {
        if (token.closes) {
            // Only the marker that opened the note closes it, so the end of a style inside a note
            // changes nothing. "The \f + note\f* flood" becomes "The flood".
            aside = token.name == aside ? QStringView() : aside;
        } else if (token.kind() == UsfmMarkerKind::aside) {
            // A note inside another does not replace the outer one, whose end is still awaited.
            aside = aside.isEmpty() ? token.name : aside;
        } else if (token.kind() != UsfmMarkerKind::style) {
            break;
        }
        if (aside.isEmpty()) {
            words += token.text;
        }
    }
    return collapseWhitespace(words);
}

} // namespace

// "12b-14" gives {12, 14}. A lone "4" gives {4, 4}, since the unmatched second number reads as 0
// and `max` lifts it to the first. Text without a leading number, or with one of more than three
// digits, gives {0, 0}, which callers treat as missing.
std::pair<int, int> usfmLeadingNumbers(QStringView text) {
    static const Pattern numbers(uR"(^\s*(\d{1,3})(?!\d)[a-z]?(?:[\u200E\u200F]?[-–,](\d{1,3}))?)");
    const auto match = numbers.firstMatch(text.toString());
    if (!match) {
        return {0, 0};
    }
    const int first = match->capturedView(1).toInt();
    return {first, std::max(first, match->capturedView(2).toInt())};
}

QList<UsfmSection> readUsfmSections(QStringView usfm) {
    const QList<UsfmToken> tokens = tokenizeUsfm(usfm);
    QList<UsfmSection> sections;
    BookChapter place;
    QString pendingTitle;
    for (auto token = tokens.begin(); token != tokens.end(); ++token) {
        if (token->kind() == UsfmMarkerKind::book) {
            // An unknown book code gives 0, which makes the verses below it be skipped. A heading
            // still waiting from the book before is dropped.
            place = {.book = bookNumberFromUsfmCode(trim(token->text).left(3)).value_or(0)};
            pendingTitle.clear();
        } else if (token->kind() == UsfmMarkerKind::chapter) {
            place.chapter = usfmLeadingNumbers(token->text).first;
        } else if (token->name == u"s" && pendingTitle.isEmpty()) {
            // Of several headings before a verse, the first one with words is kept.
            pendingTitle = headingText({token, tokens.end()});
        } else if (token->kind() == UsfmMarkerKind::verse) {
            const auto [first, last] = usfmLeadingNumbers(token->text);
            if (place.book == 0 || place.chapter == 0 || first == 0) {
                continue;
            }
            // Without a heading, a new section is still opened for the first verse of all and at a
            // change of book, so no range runs from one book into another.
            if (!pendingTitle.isEmpty() || sections.isEmpty() ||
                sections.last().verses.book() != place.book) {
                const int start = VerseAddress{place.book, place.chapter, first}.key();
                // The exchange empties the title, so the next verse extends this section instead
                // of opening another.
                sections.append({std::exchange(pendingTitle, {}), {.start = start}});
            }
            // For "4-6" the section reaches to verse 6.
            sections.last().verses.end = VerseAddress{place.book, place.chapter, last}.key();
        }
    }
    return sections;
}

Json passageListOf(QList<UsfmSection> sections, const QString& idPrefix) {
    // Sections with equal ranges keep the order in which they were read.
    std::ranges::stable_sort(sections, {}, &UsfmSection::verses);
    Json list = Json::array();
    for (const auto& [title, verses] : sections) {
        const QString indexReference = verses.indexReference();
        list.push_back(JsonWriter()
                           .set("id", QString(idPrefix + u'-' + indexReference))
                           .set("book", localizedBookName(verses.book()))
                           .set("reference", referenceOnlyFromIndexReference(indexReference))
                           .set("title", title)
                           .set("indexReference", indexReference)
                           .take());
    }
    return list;
}

} // namespace orvel
