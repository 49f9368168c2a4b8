#include "models/spoken_text/display_sentences.h"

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

} // namespace
} // namespace orvel
