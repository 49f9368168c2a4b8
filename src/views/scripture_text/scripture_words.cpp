/*
 * Turns stored lines into the view's lines, and those into words whose ids follow from the verse
 * key and the position in the verse alone. The same lines therefore give the same ids on each
 * call, so ids from separate calls can be compared.
 */
#include "views/scripture_text/scripture_words.h"

#include "scripture/verse_key.h"

#include <QHash>

namespace orvel {

QList<UsfmLine> usfmLinesFrom(const QList<UsfmLineData>& lines) {
    QList<UsfmLine> converted;
    converted.reserve(lines.size());
    for (const UsfmLineData& line : lines) {
        converted.append({.verseKey = line.verseKey,
                          .text = line.text,
                          .format = ParagraphFormat::orMargin(line.format)});
    }
    return converted;
}

QList<ScriptureWord> scriptureWords(const QList<UsfmLine>& lines) {
    QList<ScriptureWord> words;
    QHash<int, qsizetype> countByVerse;
    for (qsizetype lineIndex = 0; lineIndex < lines.size(); ++lineIndex) {
        const UsfmLine& line = lines[lineIndex];
        if (line.verseKey % verseKeyChapterUnit == 0 || !line.format.isBiblicalText()) {
            continue;
        }
        // Held by reference, so a verse goes on counting where its earlier line stopped: "God
        // said" and then "let there" under verse key 7 get 7000, 7001 and then 7002, 7003, even
        // with a heading between them.
        qsizetype& count = countByVerse[line.verseKey];
        const QString& text = line.text;
        qsizetype position = 0;
        while (position < text.size()) {
            while (position < text.size() && text[position].isSpace()) {
                ++position;
            }
            const qsizetype start = position;
            while (position < text.size() && !text[position].isSpace()) {
                ++position;
            }
            // White space at the end of a line leaves nothing to take, and without this test it
            // would add an empty word.
            if (position > start) {
                words.append({.id = scriptureWordId(line.verseKey, count++),
                              .text = text.sliced(start, position - start),
                              .line = lineIndex,
                              .start = start});
            }
        }
    }
    return words;
}

} // namespace orvel
