/*
 * Tells USFM from plain text and prepares verse texts for writing: one line each, blank ones
 * dropped, ordered by where their verses start.
 */
#include "scripture/verse_text.h"

#include "utils/literals.h"
#include "utils/pattern.h"
#include "utils/text.h"

#include <algorithm>

namespace orvel {

bool looksLikeUsfm(QStringView text, QStringView fileName) {
    return fileName.endsWith(u".usfm", Qt::CaseInsensitive) || trimStart(text).startsWith(u'\\');
}

QString flattenVerseText(QStringView text) {
    static const Pattern gaps(uR"([\r\n\t\u2028\u2029 ]+)");
    return gaps.replaceAll(trim(text), u" ");
}

QList<PlacedVerseText> placeVerseTexts(const VerseNumbering& numbering,
                                       const QList<VerseText>& verses) {
    QList<PlacedVerseText> placed;
    for (auto verse : verses) {
        verse.text = flattenVerseText(verse.text);
        // Tested after flattening, so a text of nothing but spaces and line breaks is dropped too.
        if (!verse.text.isEmpty()) {
            placed.append({verse, numbering.span(verse.verseStart, verse.verseEnd)});
        }
    }
    // Stable, so that texts starting at the same verse keep the order they came in. Sorting by
    // address, not chip value, compares book and chapter as well.
    std::ranges::stable_sort(placed, {},
                             [](const PlacedVerseText& item) { return item.span.start; });
    return placed;
}

QString verseNumbersText(int verse, std::optional<int> endVerse) {
    return endVerse ? u"%1-%2"_s.arg(verse).arg(*endVerse) : QString::number(verse);
}

} // namespace orvel
