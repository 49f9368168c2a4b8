/*
 * Checks how text is cut into sentence ranges and how a place is found in them, by offset and by
 * estimated speaking time. Ranges are half-open offsets into the text. The timeline is built from
 * the ranges of computeSentences and read in both directions, so its entries must match those
 * ranges one to one.
 */
#include "models/spoken_text/sentences.h"

#include "models/spoken_text/speech_timeline.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(Sentences, SplitAtMarksAndLineBreaksButNotInsideCitations) {
    const std::pair<QString, QStringList> cases[] = {
        {u"Hello. World"_s, {u"Hello."_s, u"World"_s}},
        {u" \n "_s, {}},
        {u"  3.5 and no mark"_s, {u"  3.5 and no mark"_s}},
        {u"One\n\nTwo; three!\n"_s, {u"One"_s, u"Two;"_s, u"three!"_s}},
        {u"See Gen. 1:1 today. Yes"_s, {u"See Gen. 1:1 today."_s, u"Yes"_s}},
    };
    for (const auto& [text, expected] : cases) {
        QStringList sentences;
        for (const auto [start, end] : computeSentences(text)) {
            sentences.append(text.sliced(start, end - start));
        }
        EXPECT_EQ(sentences, expected);
    }
}

TEST(Sentences, AGapBelongsToTheNextSentenceAndTheRestToTheLast) {
    const QList<SentenceRange> sentences{{0, 6}, {8, 12}};
    EXPECT_EQ(trackingStateForOffset({}, 5), (SentencePosition{-1, 5}));
    EXPECT_EQ(trackingStateForOffset(sentences, 5), (SentencePosition{0, 0}));
    // Offset 6 is the end of the first range and so outside it: tracking moves on to the sentence
    // at 8, while sentenceIndexAt gives -1 for the same gap.
    EXPECT_EQ(trackingStateForOffset(sentences, 6), (SentencePosition{1, 8}));
    EXPECT_EQ(trackingStateForOffset(sentences, 99), (SentencePosition{1, 8}));
    EXPECT_EQ(sentenceIndexAt(sentences, 6), -1);
}

TEST(SpeechTimeline, EstimatesBySlowerOfWordsAndLetters) {
    // Six words take 400 ms each; rate 2 halves that, but not the pauses of 200 for the comma and
    // 300 at the end.
    const std::tuple<QString, double, qint64> cases[] = {
        {u" "_s, 1, 1000},
        {u"Hi"_s, 1, 900},
        {u"a b c d e, f."_s, 1, 2400 + 200 + 300},
        {u"a b c d e, f."_s, 2, 1200 + 200 + 300},
        // Words apart by runs of space of any kind, and space around them.
        {u"\uFEFF a\t\t b\u00A0 c d\n\ne f  "_s, 1, 2400 + 300},
        {QString(26, u'x'), 1, 2000 + 300},
        {QString(900, u'x'), 1, 10'000},
    };
    for (const auto& [sentence, rate, expected] : cases) {
        EXPECT_EQ(estimateSpokenSentenceDurationMs(sentence, rate), expected);
    }
}

TEST(SpeechTimeline, ConvertsBetweenTimeAndOffset) {
    const QString text = QString(26, u'x') + u'\n' + QString(26, u'y');
    const auto sentences = computeSentences(text);
    const auto timeline = computeEstimatedSentenceTimelineForRanges(text, sentences, -1);
    ASSERT_EQ(timeline, (SpeechTimeline{{0, 2300}, {2300, 2300}}));

    // Offset 40 is 13 of 26 letters into the second sentence, hence 2300 + 1150.
    EXPECT_EQ(estimatedElapsedMsForTextOffset(sentences, 40, timeline), 3450);
    EXPECT_EQ(estimatedElapsedMsForTextOffset(sentences, 53, timeline), 4600);
    EXPECT_EQ(estimatedTextOffsetForElapsedMs(3450, sentences, timeline), 40);
    // A time past the end gives the last letter, 52, and not the range's end, 53.
    EXPECT_EQ(estimatedTextOffsetForElapsedMs(9999, sentences, timeline), 52);
}

} // namespace
} // namespace orvel
