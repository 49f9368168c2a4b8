/*
 * Checks the rewriting of shown text into spoken text and the way back from a spoken offset to the
 * shown one. Each rewrite returns its text with the edits it made, and the alignment succeeds only
 * if the known rewrites turn the shown text into the spoken one. The sentence lookups rest on that
 * alignment, so a text edited by hand gives no match.
 */
#include "models/spoken_text/display_sentences.h"
#include "models/spoken_text/sentences.h"
#include "models/spoken_text/speech_rewrites.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(SpeechRewrites, ChangeOnlyWhatStandsBetweenDigits) {
    EXPECT_EQ(expandNumericDashRanges(u"1–3, 4 — 5, 6-7, 8–\n9"_s, u"to"_s).text,
              u"1 to 3, 4 to 5, 6-7, 8–\n9"_s);
    EXPECT_EQ(speechSafeReferencesMapped(u"Note: 3:16:2 ٣:١٦ ໓:໑"_s).text,
              u"Note: 3 16 2 ٣ ١٦ ໓ ໑"_s);
}

TEST(SpeechRewrites, SubstitutionsMustComeInOrder) {
    // The search goes on behind the previous match, so the first "a" stays and the one at 4 is
    // removed. An edit holds the source range and then the output range: {4, 5, 6, 6} is one
    // letter turned into nothing.
    const QList<SpeechSubstitution> pairs{{u"b"_s, u"BBB"_s}, {u"a"_s, u""_s}};
    EXPECT_EQ(applyOrderedSubstitutions(u"a b a."_s, pairs),
              (SpeechRewriteResult{u"a BBB ."_s, {{2, 3, 2, 5}, {4, 5, 6, 6}}}));
    EXPECT_FALSE(applyOrderedSubstitutions(u"a b"_s, pairs));
}

TEST(SpeechRewriteMap, MapsSpokenOffsetsBackThroughEveryStage) {
    const QString display = u"See Gen 1:1–3 now"_s;
    const QString spoken = u"See Genesis 1 1 to 3 now"_s;
    const auto map = speechRewriteMapAlign(u"eng"_s, display, spoken);
    ASSERT_TRUE(map);
    // An offset inside a rewritten stretch goes to the start of that stretch: 9, within "Genesis",
    // gives 4, and 17, within "1 to 3", gives 10. Past the end it is held at the display length,
    // 17.
    const std::pair<int, int> cases[] = {{0, 0}, {2, 2}, {9, 4}, {17, 10}, {21, 14}, {99, 17}};
    for (const auto [spokenOffset, displayOffset] : cases) {
        EXPECT_EQ(map->displayOffsetForSpoken(spokenOffset), displayOffset) << spokenOffset;
    }
    EXPECT_FALSE(speechRewriteMapAlign(u"eng"_s, display, u"Something else"_s));
}

TEST(DisplaySentences, ACitationListIsOneShownSentenceButTwoSpokenOnes) {
    ReadAloudText text{u"See Gen 1:1; Rom 2:3. Then pray."_s,
                       u"See Genesis 1:1; Romans 2:3. Then pray."_s};
    const auto ranges = ttsSentenceRangesForDisplay({}, text.displayText, {});
    ASSERT_EQ(ranges, (QList<SentenceRange>{{0, 21}, {22, 32}}));
    EXPECT_EQ(displaySentenceIndexForSpokenOffset(text, ranges, 17), 0);
    // The spoken text also breaks at the semicolon, so "Then pray." is its third sentence, index
    // 2.
    EXPECT_EQ(ttsSpokenSentenceIndexForDisplay(text, ranges, 1), 2);

    text.spokenText = u"Edited. By. Hand."_s;
    EXPECT_EQ(ttsSpokenSentenceIndexForDisplay(text, ranges, 1), -1);
}

// Right-to-left words, stacked combining marks and a joined emoji before the rewritten citation
// keep every offset in its place.
TEST(DisplaySentences, MixedScriptsMapEachSpokenSentenceToItsShownOne) {
    const QString display = u"\u05e9\u05dc\u05d5\u05dd \u0645\u0631\u062d\u0628\u0627 "
                            u"e\u0301\u0301 \U0001F469\u200D\U0001F467 see "
                            u"Gen. 1:1\u20133; Rom 2:3. 4 \u2014 5 ok!"_s;
    const QString spoken = u"\u05e9\u05dc\u05d5\u05dd \u0645\u0631\u062d\u0628\u0627 e\u0301\u0301 "
                           u"\U0001F469\u200D\U0001F467 see "
                           u"Genesis 1:1 to 3; Romans 2:3. 4 to 5 ok!"_s;
    const ReadAloudText text{display, spoken, u"eng"_s};
    const auto ranges = ttsSentenceRangesForDisplay(spoken, display, computeSentences(spoken));
    ASSERT_EQ(ranges.size(), 2);
    EXPECT_EQ(display.sliced(ranges[1].start, ranges[1].end - ranges[1].start),
              u"4 \u2014 5 ok!"_s);
    const auto spokenRanges = computeSentences(spoken);
    ASSERT_EQ(spokenRanges.size(), 3);
    const int shown[] = {0, 0, 1};
    for (int index = 0; index < 3; ++index) {
        EXPECT_EQ(displaySentenceIndexForSpokenOffset(text, ranges, spokenRanges[index].start),
                  shown[index])
            << index;
    }
    EXPECT_EQ(ttsSpokenSentenceIndexForDisplay(text, ranges, 0), 0);
    EXPECT_EQ(ttsSpokenSentenceIndexForDisplay(text, ranges, 1), 2);
}

TEST(DisplaySentences, NeverOverlapOrLeaveTheText) {
    const QString text = u"abcdefgh"_s;
    // The start -2 is raised to 0, {2, 3} lies in what is already covered and is dropped, {3, 50}
    // is cut to {4, 8}, and {60, 70} is outside the text.
    EXPECT_EQ(ttsSentenceRangesForDisplay(text, text, {{-2, 4}, {2, 3}, {3, 50}, {60, 70}}),
              (QList<SentenceRange>{{0, 4}, {4, 8}}));
}

} // namespace
} // namespace orvel
