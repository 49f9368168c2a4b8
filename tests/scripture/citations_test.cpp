/*
 * Checks how Bible citations in running text are found, spoken in full and kept inside one
 * sentence. A strict parser reads a single reference, while the speech functions search free text
 * and must leave ordinary words alone. The mapped form also records which stretch of the source
 * became which stretch of the result. Two further helpers keep periods and semicolons within
 * citations from ending a sentence.
 */
#include "scripture/bible_reference.h"
#include "scripture/speech_citations.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(BibleReference, IsABookAChapterAndPerhapsAVerse) {
    EXPECT_EQ(parseBibleReference(u" 1 sam  3.10 "_s), (BibleReference{9, 3, 10}));
    // Without a verse the index reference points to verse 1 of the chapter.
    EXPECT_EQ(parseBibleReference(u"Génesis 2"_s)->indexReference(), u"01002001"_s);
    for (const auto& text :
         {u"John"_s, u"John 0"_s, u"John 1234"_s, u"Nobody 3"_s, u"John 3:16-18"_s}) {
        EXPECT_EQ(parseBibleReference(text), std::nullopt) << text.toStdString();
    }
}

TEST(SpeechCitations, SayBooksInFull) {
    // An unset language gives English names here. In "ch. 2 Matt 5" the 2 belongs to the chapter,
    // so it must not be taken as the number of a book.
    const std::tuple<QString, std::optional<QString>, QString> cases[] = {
        {u"See Gen. 1:1–5 (1Sam3:4; Is 53:5)."_s,
         {},
         u"See Genesis 1:1–5 (1 Samuel 3:4; Isaiah 53:5)."_s},
        {u"Gen 1:1 Jn 3:16, 1 Jn 2, ch. 2 Matt 5"_s,
         {},
         u"Genesis 1:1 John 3:16, 1 John 2, ch. 2 Matthew 5"_s},
        {u"see 1 Cor 13 and 2 Tim 3:16"_s, {}, u"see 1 Corinthians 13 and 2 Timothy 3:16"_s},
        {u"Song of Songs 2 and John 3"_s, u"es"_s, u"Cantares 2 and Juan 3"_s},
        {u"Kej. 1:1 dan Yoh 3:16"_s, u"id"_s, u"Kejadian 1:1 dan Yohanes 3:16"_s},
        {u"Jon 3:16"_s, u"bi"_s, u"Jon 3:16"_s},
    };
    for (const auto& [text, language, spoken] : cases) {
        EXPECT_EQ(expandBibleBookNamesForSpeech(text, language), spoken);
    }
    // These hold words that are also abbreviations, a sentence end before a number, and a clock
    // time; the result must equal the identity, spans included.
    for (const auto& text : {u"Is 5 enough? I am 40, in act 2."_s, u"He met John. 3 days passed."_s,
                             u"Psalm 23 at 10:30"_s, u"Oxygen 1"_s, QString()}) {
        EXPECT_EQ(expandBibleBookNamesForSpeechMapped(text), SpeechRewriteResult::identity(text))
            << text.toStdString();
    }
}

TEST(SpeechCitations, RecordWhereTheTextGrew) {
    // A span is source start and end, then result start and end, with the space after the name
    // inside it. "Gen " at 2 to 6 becomes "Genesis " at 2 to 10, which moves "Mk " from 9 to 13.
    EXPECT_EQ(expandBibleBookNamesForSpeechMapped(u"a Gen 1, Mk 2"_s).spans,
              (QList<SpeechRewriteSpan>{{2, 6, 2, 10}, {9, 12, 13, 18}}));
}

TEST(SpeechCitations, AnAbbreviationsPeriodEndsNoSentence) {
    // A period is an abbreviation's when a book's short name stands before it and a space and a
    // number follow.
    const std::pair<QString, bool> cases[] = {
        {u"See Gen. 1:1"_s, true},
        {u"in 1 Sam. 3"_s, true},
        {u"Is. 53:5"_s, true},
        {u"Kej. 1:1"_s, true},
        {u"So it is. 5 came"_s, false},
        {u"Read Gen. Then pray"_s, false},
        {u"The end. 5 came"_s, false},
        {u"Gen.1:1"_s, false},
        {u"Gen. "_s, false},
        {u". 1"_s, false},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(isBookAbbreviationPeriod(text, text.indexOf(u'.')), expected)
            << text.toStdString();
    }
}

TEST(SpeechCitations, AListOfCitationsIsOneSentence) {
    const std::pair<QString, int> cases[] = {
        {u"See Gen 1:1–3; 2:4b; 1 Sam. 3; Ps 23; 24."_s, 1},
        {u"He came; she left"_s, 2},
        {u"See Gen 1:1; then pray"_s, 2},
        {u"There were 12; 5 left"_s, 2},
    };
    for (const auto& [text, sentences] : cases) {
        QList<SentenceRange> ranges;
        for (const auto& piece : text.split(u"; "_s)) {
            // A range ends after its semicolon, and the next starts past the space. "He came; she
            // left" gives 0 to 8 and 9 to 17, where std::min keeps the last end inside the text.
            const int start = ranges.isEmpty() ? 0 : ranges.back().end + 1;
            ranges.append(
                {start, static_cast<int>(std::min(start + piece.size() + 1, text.size()))});
        }
        const auto merged = mergeCitationListSentenceRanges(text, ranges);
        EXPECT_EQ(merged.size(), sentences) << text.toStdString();
        EXPECT_EQ(merged.back().end, text.size());
    }
}

} // namespace
} // namespace orvel
