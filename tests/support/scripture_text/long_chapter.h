#pragma once

#include "views/scripture_text/scripture_words.h"

namespace orvel::test {

/// A poem as long as the longest psalm: 22 stanzas of 8 verses under an acrostic heading, each
/// verse two lines of poetry, about 2,500 words in all. The words are our own.
[[nodiscard]] QList<UsfmLine> longPoemChapter(int book = 19, int chapter = 119);

/// A chapter of prose: a heading, then paragraphs of `versesPerParagraph` verses.
[[nodiscard]] QList<UsfmLine> proseChapter(int book, int chapter, int verses,
                                           int versesPerParagraph = 4);

} // namespace orvel::test
