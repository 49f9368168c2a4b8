#pragma once

#include "scripture/usfm_line_data.h"
#include "views/scripture_text/paragraph_format.h"

#include <QList>
#include <QString>

namespace orvel {

/// A word of scripture: its verse key × 1000 and its index among the words of that verse. From the
/// third book on the id is above two thousand million, so it needs 64 bits.
using ScriptureWordId = qint64;

inline constexpr ScriptureWordId wordsPerVerse = 1000;

[[nodiscard]] constexpr ScriptureWordId scriptureWordId(int verseKey, qsizetype index) {
    // The rare words past the thousandth of a verse share the last id, so that no id can fall
    // into the next verse.
    return ScriptureWordId{verseKey} * wordsPerVerse +
           std::min<ScriptureWordId>(index, wordsPerVerse - 1);
}

[[nodiscard]] constexpr int verseKeyOfWord(ScriptureWordId id) {
    return static_cast<int>(id / wordsPerVerse);
}

/// A line as the text view shows it.
struct UsfmLine {
    int verseKey = 0;
    QString text;
    ParagraphFormat format;

    bool operator==(const UsfmLine&) const = default;
};

/// The lines of a passage for the view; a format id that cannot be read is a plain paragraph.
[[nodiscard]] QList<UsfmLine> usfmLinesFrom(const QList<UsfmLineData>& lines);

/// One word of a line: a run of characters other than white space.
struct ScriptureWord {
    ScriptureWordId id = 0;
    QString text;
    qsizetype line = 0;
    /// In the line's text.
    qsizetype start = 0;

    bool operator==(const ScriptureWord&) const = default;
};

/// The words of the lines that are scripture, in the order of the lines. Titles, headings and the
/// lines before the first verse have none. A verse's index runs on across its lines.
[[nodiscard]] QList<ScriptureWord> scriptureWords(const QList<UsfmLine>& lines);

} // namespace orvel
