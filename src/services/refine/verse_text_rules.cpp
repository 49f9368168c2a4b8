/*
 * Makes a quote from selected words and finds it again in a verse's text. The search uses the
 * shown words, not the stored ones.
 */
#include "services/refine/verse_text_rules.h"

#include "utils/text.h"

namespace orvel {

QString VerseQuote::shownWords() const {
    return withoutDirectionalFormatting(text);
}

std::optional<VerseQuote> quoteOfSelection(const QString& selected, const QString& verseLabel) {
    const QString words = trim(selected);
    return words.isEmpty() ? std::nullopt : std::optional(VerseQuote{words, verseLabel});
}

std::optional<qsizetype> findQuote(const VerseQuote& quote, const QString& verseLabel,
                                   const QString& text) {
    if (quote.verseLabel != verseLabel) {
        return std::nullopt;
    }
    const QString words = quote.shownWords();
    // An empty string would be found at 0, so a quote of formatting characters alone must end
    // here.
    if (words.isEmpty()) {
        return std::nullopt;
    }
    const qsizetype start = text.indexOf(words, 0, Qt::CaseInsensitive);
    return start < 0 ? std::nullopt : std::optional(start);
}

} // namespace orvel
