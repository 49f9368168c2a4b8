#include "models/spoken_text/display_sentences.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(SentencesInPart, CutsTheOverlappingSentencesToThePartAndCountsThoseBefore) {
    const QList<SentenceRange> sentences = {{0, 10}, {10, 25}, {25, 40}, {40, 52}};
    struct Case {
        int start;
        int end;
        QList<SentenceRange> ranges;
        int firstIndex;
    };
    const Case cases[] = {
        {0, 52, sentences, 0},  {10, 25, {{0, 15}}, 1}, {15, 30, {{0, 10}, {10, 15}}, 1},
        {40, 52, {{0, 12}}, 3}, {52, 60, {}, 4},
    };
    for (const Case& item : cases) {
        const SentencesInPart part = sentencesInPart(sentences, item.start, item.end);
        EXPECT_EQ(part.ranges, item.ranges) << item.start << "-" << item.end;
        EXPECT_EQ(part.firstIndex, item.firstIndex) << item.start << "-" << item.end;
    }
}

// A long text shown in blocks asks this once for each block: counting the sentences before each
// one by one, the window was held for as long as the square of their number.
TEST(SentencesInPart, EachBlockOfALongTextFindsItsSentencesInAMoment) {
    constexpr int count = 200'000;
    constexpr int length = 10;
    QList<SentenceRange> sentences;
    for (int index = 0; index < count; ++index) {
        sentences.append({index * length, (index + 1) * length});
    }
    QElapsedTimer timer;
    timer.start();
    qint64 found = 0;
    for (int index = 0; index < count; ++index) {
        const SentencesInPart part =
            sentencesInPart(sentences, index * length + 2, (index + 1) * length);
        found += part.firstIndex == index && part.ranges.size() == 1 ? 1 : 0;
    }
    EXPECT_EQ(found, count);
    EXPECT_LT(timer.elapsed(), 2'000);
}

} // namespace
} // namespace orvel
