/*
 * Recognises Bible citations in running text, to replace short book names with full ones and to
 * keep sentences from breaking inside a citation. Patterns find a word next to a number, and a
 * `BookMention` weighs whether it names a book, with a verse number as the stronger evidence.
 * `bookToSay` picks a replacement for the spoken language, while `namesBook` only answers yes or
 * no and accepts names of every language in the table. The sentence checks look at short windows
 * of text before and after a position.
 */
#include "scripture/speech_citations.h"

#include "scripture/book_name_table.h"
#include "scripture/book_names.h"
#include "scripture/speech_rewrite.h"
#include "utils/literals.h"
#include "utils/text.h"

#include <algorithm>
#include <vector>

namespace orvel {
namespace {

/// No citation reaches further than this from the place in question.
constexpr qsizetype citationReach = 64;

// `index` must lie within the text. The result ends exactly there, so a pattern anchored with "$"
// tests what stands directly before the place.
QString textBefore(const QString& text, qsizetype index) {
    return QStringView(text).first(index).right(citationReach).toString();
}

QString textFrom(const QString& text, qsizetype index) {
    return text.mid(index, citationReach);
}

bool beginsWithChapterAndVerse(const QString& text) {
    static const Pattern pattern(uR"(^\s*\p{Nd}{1,3}[:.]\p{Nd})");
    return pattern.hasMatch(text);
}

/// Abbreviations that are also everyday words in English, French, Spanish or Portuguese.
bool isEverydayWord(const QString& token) {
    static const QStringList words = {u"is"_s, u"am"_s, u"je"_s, u"la"_s,
                                      u"le"_s, u"de"_s, u"ne"_s};
    return words.contains(token, Qt::CaseInsensitive);
}

// Skips a leading digit, so "1 Sam" is judged by its "S". Letters of a script without case count
// as capitalised, since they are not lower case.
bool isCapitalised(const QString& token) {
    const auto letter = std::ranges::find_if(token, [](QChar c) { return c.isLetter(); });
    return letter != token.end() && !letter->isLower();
}

QString withoutBlanks(QStringView text) {
    return splitWords(text).join(QString());
}

/// The names of a list of the table without their blanks, made once: every word before a number
/// is held against all of them.
const std::array<QString, bookCount>& namesWithoutBlanks(const BookNameList& list) {
    static const auto table = [] {
        std::vector<std::array<QString, bookCount>> lists;
        for (const BookNameList& each : bookNameTable()) {
            std::ranges::transform(each.names, lists.emplace_back().begin(), withoutBlanks);
        }
        return lists;
    }();
    // The position is worked out from the address, so `list` must be an element of
    // `bookNameTable()` itself. A copy would give a meaningless index.
    return table.at(static_cast<std::size_t>(&list - bookNameTable().data()));
}

/// The only book of the language whose name begins with the token, as "Kej" does "Kejadian".
std::optional<int> bookShortenedIn(const BookNameList& list, const QString& token) {
    // Blanks are removed on both sides, so "1 Sam" and "1Sam" both begin "1 Samuel". In English
    // "Jud" begins Judges and Jude, and a second hit gives none rather than a guess.
    const auto start = withoutBlanks(token);
    const auto& names = namesWithoutBlanks(list);
    std::optional<int> found;
    for (int book = 1; book <= bookCount; ++book) {
        if (names[book - 1].startsWith(start, Qt::CaseInsensitive)) {
            if (found) {
                return std::nullopt;
            }
            found = book;
        }
    }
    return found;
}

bool isWholeNameIn(const BookNameList& list, const QString& token) {
    const auto name = collapseWhitespace(token);
    return std::ranges::any_of(list.names, [&](QStringView known) {
        return known.compare(name, Qt::CaseInsensitive) == 0;
    });
}

/// A word followed by a number, which may or may not be a citation.
struct BookMention {
    QString token;
    // Read only by `bookToSay`; callers of `namesBook` leave it false.
    bool hasPeriod = false;
    bool hasVerse = false;

    /// A chapter alone is weak evidence: "is 5" and "mark 3" are no citations.
    [[nodiscard]] bool readsAsCitation() const {
        return hasVerse || (isCapitalised(token) && !isEverydayWord(token));
    }
    // The verse, the capital and the lower-case ending are all required, because a mere beginning
    // of a name is easily an ordinary word. "Kej 1:1" passes; "KEJ 1:1" and "Kej 1" do not.
    [[nodiscard]] bool mayBeShortenedName() const {
        return hasVerse && token.size() > 1 && token.back().isLower() && isCapitalised(token);
    }
};

/// The book to say in place of a mention; none when it should be read as it stands.
std::optional<int> bookToSay(const BookMention& mention, const BookNameList& spoken) {
    const auto& english = bookNameTable().front();
    if (!mention.readsAsCitation() || isWholeNameIn(spoken, mention.token)) {
        return std::nullopt;
    }
    // After a whole name, a period ends the sentence.
    if (mention.hasPeriod && isWholeNameIn(english, mention.token)) {
        return std::nullopt;
    }
    // One says "Psalm 23", not "Psalms 23".
    if (&spoken == &english && mention.token.compare(u"psalm", Qt::CaseInsensitive) == 0) {
        return std::nullopt;
    }
    // English abbreviations are understood whatever language is spoken, and come before shortened
    // names of that language. With Indonesian names, "Gen 1:1" is said as "Kejadian 1:1".
    if (const auto book = englishBookNumber(mention.token)) {
        return book;
    }
    return mention.mayBeShortenedName() ? bookShortenedIn(spoken, mention.token) : std::nullopt;
}

// Unlike `bookToSay`, this does not depend on the spoken language. A known name that is also an
// everyday word needs a verse: "is 5" is refused, "is 5:3" is not.
bool namesBook(const BookMention& mention) {
    if (exactBookNumber(mention.token)) {
        return mention.hasVerse || !isEverydayWord(mention.token);
    }
    // The five characters include the digit and blank of a numbered book, so "1 Sam" just fits.
    return mention.mayBeShortenedName() && mention.token.size() <= 5 &&
           std::ranges::any_of(bookNameTable(), [&](const BookNameList& list) {
               return bookShortenedIn(list, mention.token).has_value();
           });
}

bool beginsWithBookAndNumber(const QString& text) {
    // The number is only looked at, not consumed, so the text after the match begins with it and
    // can be tested for a verse.
    static const Pattern pattern(uR"(^\s*((?:[123]\s*)?\p{L}[\p{L}\p{M}' -]*?)\.?\s*(?=\p{Nd}))");
    const auto match = pattern.firstMatch(text);
    return match &&
           namesBook({.token = match->captured(1),
                      .hasVerse = beginsWithChapterAndVerse(text.mid(match->capturedEnd()))});
}

bool endsWithCitation(const QString& text) {
    static const Pattern verses(uR"(\p{Nd}[:.]\p{Nd}[\p{Nd}a-f:.,;–— -]*$)");
    static const Pattern chapters(uR"(((?:[123]\s*)?[\p{L}\p{M}]+)\.?\s*\p{Nd}[\p{Nd},;–— -]*$)");
    // A chapter and verse before the end is enough without a book, even with more behind it, as in
    // "1:1a, 3". Chapters alone, as in "23, 24", need a word before them that names a book.
    if (verses.hasMatch(text)) {
        return true;
    }
    const auto match = chapters.firstMatch(text);
    return match && namesBook({.token = match->captured(1)});
}

bool beginsWithCitation(const QString& text) {
    // A bare chapter or range counts only if a closing mark or the end of the text follows: "3;"
    // and "4-5." do, "3 men" does not.
    static const Pattern chaptersAlone(uR"(^\s*\p{Nd}{1,3}(?:[–-]\p{Nd}{1,3})?(?:[;.)]|\s*$))");
    return beginsWithChapterAndVerse(text) || beginsWithBookAndNumber(text) ||
           chaptersAlone.hasMatch(text);
}

bool endsAtCitationSemicolon(const QString& text, SentenceRange range) {
    // `range.end` is one past the last character, so the semicolon is at `range.end - 1`; the
    // bounds are tested before it is read. In "Gen 1:1; 3:5" the left side ends with "1:1" and the
    // right side begins with "3:5", so the two belong together.
    return range.end > 0 && range.end <= text.size() && text[range.end - 1] == u';' &&
           endsWithCitation(textBefore(text, range.end - 1)) &&
           beginsWithCitation(textFrom(text, range.end));
}

} // namespace

bool isBookAbbreviationPeriod(const QString& text, qsizetype index) {
    if (index <= 0 || index >= text.size() || text[index] != u'.') {
        return false;
    }
    // At least one blank on the same line must stand between the period and the number, so neither
    // "3.16" nor a period at the end of a line qualifies.
    static const Pattern blanksAndNumber(uR"(^[^\S\n]+\p{Nd})");
    static const Pattern lastWord(uR"(([123]\s*)?([\p{L}\p{M}]+)$)");
    const auto after = textFrom(text, index + 1);
    const auto word = blanksAndNumber.hasMatch(after) ? lastWord.firstMatch(textBefore(text, index))
                                                      : std::nullopt;
    if (!word) {
        return false;
    }
    const auto isBook = [&](const QString& token) {
        return namesBook({.token = token, .hasVerse = beginsWithChapterAndVerse(after)});
    };
    // "Sam. 3" is an abbreviation even where its number stands apart, as in "1 and 2 Sam." or "I
    // Sam."
    const auto letters = word->captured(2);
    return isBook(letters) || isBook(word->captured()) || englishBookNumber(u"1 "_s + letters);
}

SpeechRewriteResult
expandBibleBookNamesForSpeechMapped(const QString& text,
                                    const std::optional<QString>& bookNameLanguage) {
    // The digit of a numbered book must not be the end of the citation before it.
    static const Pattern mention(
        uR"((?<![\p{L}\p{M}\p{Nd}])((?<!\p{Nd}[:.–-])[123][^\S\n]*)?)"
        uR"((Song of (?:Songs|Solomon|Sol)|[\p{L}\p{M}]{1,20})(\.?)([^\S\n]*)(?=\p{Nd}))");
    const auto& spoken = bookNamesOrEnglish(bookNameLanguage.value_or(QString()));

    return mapRegexRewrites(text, mention, [&](const Pattern::Match& match) {
        const auto number = match.captured(1);
        const auto word = match.captured(2);
        // The period is dropped and a missing blank becomes a space, so "Gen.1:1" turns into
        // "Genesis 1:1". The number itself is outside the match.
        const auto blanks = match.capturedLength(4) > 0 ? match.captured(4) : u" "_s;
        BookMention found{.token = number + word,
                          .hasPeriod = match.capturedLength(3) > 0,
                          .hasVerse =
                              beginsWithChapterAndVerse(textFrom(text, match.capturedEnd()))};
        QString kept;
        // The digit may belong to the words before it. If "2 Gen" names no book, the "2 " is set
        // aside and put back unchanged, and "Gen" is looked up alone.
        if (!number.isEmpty() && !englishBookNumber(found.token) &&
            !bookShortenedIn(spoken, found.token)) {
            kept = number;
            found.token = word;
        }
        const auto book = bookToSay(found, spoken);
        return book ? QString(kept + spoken.names[*book - 1].toString() + blanks)
                    : match.captured();
    });
}

QString expandBibleBookNamesForSpeech(const QString& text,
                                      const std::optional<QString>& bookNameLanguage) {
    return expandBibleBookNamesForSpeechMapped(text, bookNameLanguage).text;
}

QList<SentenceRange> mergeCitationListSentenceRanges(const QString& text,
                                                     const QList<SentenceRange>& ranges) {
    QList<SentenceRange> merged;
    for (const auto range : ranges) {
        // Tests the end of the joined range, not of the last single one, so a chain such as "Gen
        // 1:1; 3:5; 4:2" grows into one sentence. The ranges must come in the order of the text.
        if (!merged.isEmpty() && endsAtCitationSemicolon(text, merged.back())) {
            merged.back().end = range.end;
        } else {
            merged.append(range);
        }
    }
    return merged;
}

} // namespace orvel
