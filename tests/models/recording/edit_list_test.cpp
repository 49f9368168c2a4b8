/*
 * Checks how an edit list changes its segments under a cut, an insert and a slice, and how a
 * timeline map carries positions from before an edit to after it. Edit list cases start from fresh
 * segments, since cut and insert change the list in place, and compare a short text whose times
 * count from the start of each segment's own audio. The map cases add segments in timeline order,
 * because a segment begins where the ones before it end.
 */
#include "models/recording/edit_list.h"

#include "models/recording/timeline_map.h"
#include "utils/literals.h"

#include <gmock/gmock.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

// Multiples of 64 ms lie on AAC frames.

EditList twoSegments() {
    // The lengths are 20 and 10 frames of 64 ms, so b starts at 1280 on a timeline of 1920 ms.
    return EditList({{.id = u"a"_s, .duration = 1280ms}, {.id = u"b"_s, .duration = 640ms}});
}

QString shapeOf(const QList<AudioSegment>& segments) {
    QStringList parts;
    for (const auto& segment : segments) {
        const auto heard = segment.heardRange();
        parts << (segment.isDeleted ? u"(%1)"_s.arg(segment.id)
                                    : u"%1 %2-%3"_s.arg(segment.id)
                                          .arg(wholeMilliseconds(heard.start))
                                          .arg(wholeMilliseconds(heard.end)));
    }
    return parts.join(", "_L1);
}

TEST(EditList, CutTrimsSplitsOrDeletes) {
    // A row holds the range asked for, the range that cut reports as removed, and the segments
    // left. Both ends go to the nearest multiple of 64 within the timeline: 123 becomes 128 and
    // 261 becomes 256, while 126 and 130 both become 128, which leaves nothing to cut.
    const std::tuple<TimeRange, std::optional<TimeRange>, const char*> cases[] = {
        {{0ms, 128ms}, TimeRange{0ms, 128ms}, "a 128-1280, b 0-640"},
        {{128ms, 256ms}, TimeRange{128ms, 256ms}, "a_cut_a 0-128, a_cut_b 256-1280, b 0-640"},
        {{1152ms, 1344ms}, TimeRange{1152ms, 1344ms}, "a 0-1152, b 64-640"},
        {{1280ms, 9000ms}, TimeRange{1280ms, 1920ms}, "a 0-1280, (b)"},
        {{123ms, 261ms}, TimeRange{128ms, 256ms}, "a_cut_a 0-128, a_cut_b 256-1280, b 0-640"},
        {{15ms, 1262ms}, TimeRange{0ms, 1280ms}, "(a), b 0-640"},
        {{126ms, 130ms}, std::nullopt, "a 0-1280, b 0-640"},
        {{256ms, 128ms}, std::nullopt, "a 0-1280, b 0-640"},
        {{2000ms, 3000ms}, std::nullopt, "a 0-1280, b 0-640"},
    };
    for (const auto& [range, removed, shape] : cases) {
        auto edits = twoSegments();
        EXPECT_EQ(edits.cut(range), removed) << shape;
        EXPECT_EQ(shapeOf(edits.segments()), QString::fromLatin1(shape));
        // A segment cut whole stays listed as deleted, but its time leaves the total.
        EXPECT_EQ(edits.totalDuration(), 1920ms - removed.value_or(TimeRange{}).length());
    }
}

TEST(EditList, InsertSplitsUnlessThatLeavesASliver) {
    // A position 20 ms from an edge of a moves to that edge, while 500 splits a exactly there,
    // though it is no multiple of 64.
    const std::pair<milliseconds, const char*> cases[] = {
        {0ms, "new 0-100, a 0-1280, b 0-640"},
        {20ms, "new 0-100, a 0-1280, b 0-640"},
        {500ms, "a_split_a 0-500, new 0-100, a_split_b 500-1280, b 0-640"},
        {1260ms, "a 0-1280, new 0-100, b 0-640"},
        {1280ms, "a 0-1280, new 0-100, b 0-640"},
        {5000ms, "a 0-1280, b 0-640, new 0-100"},
    };
    for (const auto& [position, shape] : cases) {
        auto edits = twoSegments();
        edits.insert({.id = u"new"_s, .duration = 100ms}, position);
        EXPECT_EQ(shapeOf(edits.segments()), QString::fromLatin1(shape));
    }
}

TEST(EditList, ASliceKnowsWhichOfItsAudioWasSaved) {
    EditList edits({{.id = u"saved"_s, .duration = 1s, .savedRanges = {{0s, 1s}}}});
    edits.insert({.id = u"new"_s, .duration = 200ms}, 500ms);
    // On the timeline, new now fills 500 to 700 and the second half of the saved audio 700 to
    // 1200. The slice takes 300 ms of that half, and the saved ranges count from the slice's own
    // start at 400.
    const auto slice = edits.slice({400ms, 1000ms});
    EXPECT_EQ(shapeOf(slice), u"saved_split_a 400-500, new 0-200, saved_split_b 500-800"_s);
    EXPECT_EQ(savedRangesOf(slice), (QList<TimeRange>{{0ms, 100ms}, {300ms, 600ms}}));
}

TEST(TimelineMap, MovesPositionsWithTheirSegments) {
    TimelineMap timeline;
    timeline.addSegment(1000ms, 900ms);
    timeline.addSegment(500ms, 0ms);
    timeline.addSegment(1ms, 3000ms);
    // An offset into a segment is kept but held to the segment's new length: 950 becomes 900, and
    // 1200, in the removed segment, stays at 900. 3500 lies 2000 into the last segment, so it
    // becomes 900 + 2000.
    const std::pair<qint64, qint64> cases[] = {{0, 0},      {400, 400},   {950, 900},  {1200, 900},
                                               {1500, 900}, {3500, 2900}, {9000, 3900}};
    for (const auto& [before, after] : cases) {
        EXPECT_EQ(timeline.map(before), after) << before;
    }
}

TEST(TimelineMap, GivesAPositionOnAWholeMillisecondToTheSegmentThatHoldsIt) {
    using std::chrono::microseconds;
    // Segments that end within a millisecond, and empty ones, hold no whole millisecond.
    TimelineMap timeline;
    timeline.addSegment(microseconds(1500), microseconds(1500));
    timeline.addSegment(0ms, 0ms);
    timeline.addSegment(microseconds(998'500), 500ms);
    timeline.addSegment(0ms, 0ms);
    timeline.addSegment(2000ms, 2000ms);
    // The last segment starts at 1000 before and 501.5 after. Thus 1000 becomes 502, as 501 still
    // lies in the segment before, and 999 is held to that segment's end and becomes 501.
    const std::pair<qint64, qint64> cases[] = {{0, 0},      {1, 1},       {999, 501},
                                               {1000, 502}, {2999, 2500}, {5000, 2501}};
    for (const auto& [before, after] : cases) {
        EXPECT_EQ(timeline.map(before), after) << before;
    }
}

} // namespace
} // namespace orvel
