/*
 * Checks the conversions between time in a passage and places in the chapter files that hold its
 * audio, and the choice of verses when the text is read aloud. A passage timeline lays the
 * segments end to end, so locate and passageTimeAt go opposite ways over the same segment offsets.
 * A file length learned later changes those offsets and the total. The read-aloud cases work on
 * verse start times and a total length instead, with a preview window that can narrow the choice.
 */
#include "models/references/passage_timeline.h"

#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

// Two chapter files: 10.0–14.0 s of the first, then 0.5–3.5 s of the second.
ScripturePassage twoFiles() {
    ScripturePassage passage;
    // Segment bounds are in seconds while the timeline answers in milliseconds. The first segment
    // fills passage time 0 to 4000, the second 4000 to 7000.
    passage.audioSegments = {{u"/a.mp3"_s, 10.0, 14.0}, {u"/b.mp3"_s, 0.5, 3.5}};
    return passage;
}

TEST(PassageTimeline, PlacesPassageTimeInTheChapterFiles) {
    const PassageTimeline timeline(twoFiles());
    ASSERT_EQ(timeline.totalMs(), 7000);
    EXPECT_EQ(timeline.segmentStartOffsetMs(1), 4000);
    using Place = PassageTimeline::FilePosition;
    // A boundary belongs to the segment that starts there: 3999 is still in the first file, 4000
    // is 500 ms into the second. Times outside the passage are held to its first or last place.
    const std::pair<qint64, Place> cases[] = {
        {-5, {0, 10'000}}, {0, {0, 10'000}},  {3999, {0, 13'999}}, {4000, {1, 500}},
        {6999, {1, 3499}}, {7000, {1, 3500}}, {90'000, {1, 3500}},
    };
    for (const auto& [passageMs, place] : cases) {
        EXPECT_EQ(timeline.locate(passageMs), place) << passageMs;
    }
}

TEST(PassageTimeline, TakesOnlyPositionsNearTheLoadedSegment) {
    const PassageTimeline timeline(twoFiles());
    // A former source's report lies far from the segment; one just before its start is its start.
    const std::tuple<int, qint64, std::optional<qint64>> cases[] = {
        {1, 200, std::nullopt},  {1, 300, 4000}, {1, 2000, 5500},         {1, 3750, 7000},
        {1, 3751, std::nullopt}, {0, 9800, 0},   {0, 9700, std::nullopt},
    };
    // Segment 1 holds 500 to 3500 of its file. A report of 300 is taken as its start and 3750 as
    // its end, but 200 and 3751 are refused.
    for (const auto& [segment, fileMs, passageMs] : cases) {
        EXPECT_EQ(timeline.passageTimeAt(segment, fileMs), passageMs) << segment << " " << fileMs;
    }
    // With no segments there is no place to hold a position to, so there is no answer.
    EXPECT_EQ(PassageTimeline().locate(0), std::nullopt);
}

TEST(PassageTimeline, ASegmentWithoutAnEndRunsToTheEndOfItsFileOnceItsLengthIsKnown) {
    ScripturePassage passage;
    // An end that does not lie after the start marks the segment as open ended.
    passage.audioSegments = {{u"/a.mp3"_s, 0.0, 0.0}, {u"/b.mp3"_s, 0.5, 3.5}};
    PassageTimeline timeline(passage);
    EXPECT_TRUE(timeline.isOpenEnded(0));
    EXPECT_FALSE(timeline.isOpenEnded(1));
    // Until its file is measured, the open segment adds nothing to the total, so only the 3
    // seconds of the second segment count.
    EXPECT_EQ(timeline.totalMs(), 3000);
    EXPECT_EQ(timeline.passageTimeAt(0, 90'000), 90'000) << "any place of its file is its own";
    EXPECT_EQ(timeline.locate(12'000), (PassageTimeline::FilePosition{0, 12'000}))
        << "a place past the known end is the unmeasured file's";
    EXPECT_EQ(timeline.clamped(-5), 0);

    timeline.setFileLength(u"/b.mp3"_s, 60'000);
    EXPECT_EQ(timeline.totalMs(), 3000) << "a segment with an end keeps it";
    // The file length closes the open segment and shifts what follows. Passage time 21,000 is now
    // 1000 into the second segment, at 1500 of its file, and 90,000 no longer belongs to the
    // first.
    timeline.setFileLength(u"/a.mp3"_s, 20'000);
    EXPECT_FALSE(timeline.isOpenEnded(0));
    EXPECT_EQ(timeline.totalMs(), 23'000);
    EXPECT_EQ(timeline.segmentStartOffsetMs(1), 20'000);
    EXPECT_EQ(timeline.locate(21'000), (PassageTimeline::FilePosition{1, 1500}));
    EXPECT_EQ(timeline.locate(90'000), (PassageTimeline::FilePosition{1, 3500}));
    EXPECT_EQ(timeline.passageTimeAt(0, 90'000), std::nullopt);
}

TEST(PassageTimeline, ASpeedChangeKeepsThePlaceInsideTheVerse) {
    const ScriptureTtsTimeline slow{{{1, 0, u"a"_s, {}}, {2, 4000, u"b"_s, {}}}, 8000ms};
    const ScriptureTtsTimeline fast{{{1, 0, u"a"_s, {}}, {2, 2000, u"b"_s, {}}}, 4000ms};
    // The share of the verse already heard is kept: 6000 is halfway through the second verse of
    // the slow reading, and halfway from 2000 to 4000 in the fast one is 3000. Without verses to
    // land in, the position is 0.
    EXPECT_EQ(remapScriptureTtsPosition(slow, fast, 6000), 3000);
    EXPECT_EQ(remapScriptureTtsPosition(slow, fast, 1000), 500);
    EXPECT_EQ(remapScriptureTtsPosition(slow, ScriptureTtsTimeline{}, 1000), 0);
}

TEST(PassageTimeline, ASeekReadAloudLandsOnTheStartOfAVerse) {
    const ScriptureTtsTimeline timeline{
        {{1, 0, u"a"_s, {}}, {2, 4000, u"b"_s, {}}, {3, 10'000, u"c"_s, {}}}, 15'000ms};
    const VerseWindow middle{1, 4000, 10'000};
    // A window holds the verse's index from zero, its start and its end. A verse's end is the next
    // one's start, so 9999 is in the middle verse and 10,000 in the third. With a preview the
    // answer is the preview's window, even for a seek outside it.
    const struct {
        qint64 ms;
        std::optional<VerseWindow> preview;
        std::optional<VerseWindow> verse;
    } cases[] = {
        {9999, {}, middle},
        {10'000, {}, VerseWindow{2, 10'000, 15'000}},
        {99'000, {}, VerseWindow{2, 10'000, 15'000}},
        {-5, {}, VerseWindow{0, 0, 4000}},
        {12'000, middle, middle},
        {0, middle, middle},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(spokenVerseWindowAt(timeline, each.ms, each.preview), each.verse) << each.ms;
    }
    EXPECT_EQ(spokenVerseWindowAt(ScriptureTtsTimeline{}, 0, {}), std::nullopt);
}

TEST(PassageTimeline, ReadsAloudOnlyVersesWithWordsAndStopsAtThePreviewsEnd) {
    const ScriptureTtsTimeline timeline{{{1, 0, u"1 In the beginning."_s, {}},
                                         {2, 3000, u"  "_s, {}},
                                         {3, 4000, u"3 And God said."_s, {}},
                                         {4, 7000, u""_s, {}}},
                                        9000ms};
    // The preview ends at 4000, where the third verse starts, so it covers one verse with words
    // and one blank.
    const VerseWindow firstTwo{0, 0, 4000};
    // The search goes forward from the index, with a negative one starting at 0, and passes over
    // blank text. From 1 it reaches index 2, unless the preview ends first. The leading verse
    // number is dropped from the words to be spoken.
    const struct {
        int index;
        std::optional<VerseWindow> preview;
        std::optional<SpokenVerse> verse;
    } cases[] = {
        {0, {}, SpokenVerse{{0, 0, 3000}, u"In the beginning."_s}},
        {1, {}, SpokenVerse{{2, 4000, 7000}, u"And God said."_s}},
        {-3, {}, SpokenVerse{{0, 0, 3000}, u"In the beginning."_s}},
        {3, {}, std::nullopt},
        {9, {}, std::nullopt},
        {1, firstTwo, std::nullopt},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(nextSpokenVerse(timeline, each.index, each.preview), each.verse) << each.index;
    }
}

} // namespace
} // namespace orvel
