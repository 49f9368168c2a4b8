/*
 * Turns a typed reference into a book, a chapter and perhaps a verse, and turns that back into a
 * verse key or its padded text.
 */
#include "scripture/bible_reference.h"

#include "scripture/book_names.h"
#include "scripture/index_reference.h"
#include "utils/pattern.h"
#include "utils/text.h"

namespace orvel {

int BibleReference::verseKey() const {
    return VerseAddress{book, chapter, verse.value_or(1)}.key();
}

QString BibleReference::indexReference() const {
    return verseKeyText(verseKey());
}

std::optional<BibleReference> parseBibleReference(const QString& text) {
    // The greedy name runs up to the space before the last number group, so "1 sam 3:10" splits
    // into "1 sam", 3 and 10.
    static const Pattern pattern(uR"(^(.+) (\d{1,3})(?:[:.](\d{1,3}))?$)");
    const auto match = pattern.firstMatch(collapseWhitespace(text));
    if (!match) {
        return std::nullopt;
    }
    const auto book = canonicalBookNumber(match->captured(1));
    const int chapter = match->capturedView(2).toInt();
    if (!book || chapter == 0) {
        return std::nullopt;
    }
    return BibleReference{*book, chapter, parseInt(match->capturedView(3))};
}

} // namespace orvel
