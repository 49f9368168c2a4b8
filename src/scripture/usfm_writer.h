#pragma once

#include "scripture/verse_text.h"

#include <QMap>

namespace orvel {

/// The text of one verse, or of a bridge, inside a chapter.
struct UsfmVerseSlot {
    int verse = 0;
    std::optional<int> endVerse;
    QString text;
};

/// The verses that have text, under their books and chapters; empty when there are none.
[[nodiscard]] QString serializeUsfm(QStringView indexReference, const QList<VerseText>& verses);

/// The lines of whole chapters, without the book's own line. A verse without a slot is written
/// empty, so that the file can be completed in a text editor.
[[nodiscard]] QStringList
serializeUsfmBookChapterLines(int book, const QMap<int, QList<UsfmVerseSlot>>& slotsByChapter);

} // namespace orvel
