// A "book.json" may be refused only with a `JsonError`. Whatever is read composes every chapter,
// the whole book and its sections without failing.

#include "scripture/index_reference.h"
#include "scripture/verse_key.h"
#include "services/readers/bible/bible_library.h"
#include "utils/json.h"

#include <cstdint>

// Reads the input as one book and asks for its passages from the widest ranges that its chapters
// and the book span. Only the reading stands inside the `try`: a `JsonError` thrown while
// composing or listing sections is not caught and ends the run as a failure.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvel;
    const auto json = tryParseJson(QByteArrayView(data, static_cast<qsizetype>(size)));
    if (!json) {
        return 0;
    }
    BibleTranslation translation;
    try {
        BibleBook book = readBibleBook(*json);
        translation.books.insert(book.bookNumber, std::move(book));
    } catch (const JsonError&) {
        return 0;
    }
    for (const BibleBook& book : translation.books) {
        const int bookKey = book.bookNumber * verseKeyBookUnit;
        for (const BibleChapter& chapter : book.chapters) {
            // A chapter number comes from the input, so it need not be one the book really has.
            // The range runs from verse 1 to `lastVerseOfChapter`, however few verses were read.
            const int chapterKey = bookKey + chapter.number * verseKeyChapterUnit;
            std::ignore = composeBiblePassage(
                translation,
                IndexRange{chapterKey + 1, chapterKey + lastVerseOfChapter}.indexReference());
        }
        // From chapter 1, verse 1, to the last key before the next book's.
        std::ignore = composeBiblePassage(translation, IndexRange{bookKey + verseKeyChapterUnit + 1,
                                                                  bookKey + verseKeyBookUnit - 1}
                                                           .indexReference());
    }
    std::ignore = bibleSections(translation);
    return 0;
}
