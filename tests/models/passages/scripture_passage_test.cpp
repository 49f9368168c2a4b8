/*
 * Covers the timing and markers of a scripture passage: the estimated timeline for speech, the
 * link from a marker to its verse key, the marker active at a position, and sums over audio
 * segments and texts. Timelines come either from plain text with verse labels or from lines that
 * carry verse keys.
 */
#include "models/passages/scripture_passage.h"

#include "utils/literals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvel {
namespace {

using namespace std::chrono_literals;

// The ten words after the label "3–4" take 4000 ms, plus 470 ms that a faster rate does not
// shorten: at rate 2 the next verse starts at 2000 + 470. The unlabelled "Yes" becomes verse 4 and
// lasts 1200 ms, the least a verse gets. The 99 words of verse 9 are held at 12,000 ms.
TEST(SpeechTimeline, EstimatesEachVerseWithoutItsLabel) {
    const ScripturePassage passage = {
        .text = u"3–4 one two three four five sixty seven eight nine tenth.\n\n  Yes\n9 "_s +
                u"word "_s.repeated(99)};
    const ScriptureTtsTimeline timeline = passage.ttsTimeline(1);

    QList<std::pair<int, qint64>> starts;
    for (const VerseMarker& marker : timeline.markers) {
        starts.append({marker.verseNumber, marker.offsetMs});
    }
    EXPECT_EQ(starts, (QList<std::pair<int, qint64>>{{3, 0}, {4, 4470}, {9, 5670}}));
    EXPECT_EQ(timeline.duration, 17670ms);
    EXPECT_EQ(passage.ttsTimeline(2).markers[1].offsetMs, 2470);
    // A rate that is zero, negative or not a number is replaced by 1, since dividing by it would
    // give no usable time.
    for (const double rate : {0.0, -1.0, std::nan("")}) {
        EXPECT_EQ(passage.ttsTimeline(rate), timeline);
    }
    EXPECT_EQ(ScripturePassage().ttsTimeline(1), ScriptureTtsTimeline());
}

// Lines take precedence over the text, so "unused" must not turn up in a marker. The spaces around
// "a" show that lines are trimmed.
ScripturePassage withLines(const QList<int>& verseKeys) {
    ScripturePassage passage = {.text = u"unused"_s};
    for (const int key : verseKeys) {
        passage.usfmLines.append({.verseKey = key, .text = u" a "_s});
    }
    return passage;
}

TEST(SpeechTimeline, JoinsTheLinesOfAVerseAndSkipsHeadings) {
    // A key ending in 000 is a heading and gets no marker.
    EXPECT_EQ(withLines({1001000, 1001001, 1001001, 1001002}).ttsTimeline(1).markers,
              (QList<VerseMarker>{{1, 0, u"a a"_s, 1001001}, {2, 1200, u"a"_s, 1001002}}));
}

TEST(ScriptureMarkers, EachVerseKeyServesOneMarker) {
    const ScripturePassage passage = withLines({1001002, 1002001, 1002002});
    // Verse 2 occurs in two chapters, so the first marker for it takes 1001002, the next 1002002,
    // and the third finds none left. An explicit reference counts if the passage has it. The
    // seventh expected value asks for an index past the end.
    const QList<VerseMarker> markers = {
        {2}, {7}, {2}, {2}, {.reference = 1002001}, {.reference = 5}};
    const std::optional<int> expected[] = {1001002, {}, 1002002, {}, 1002001, {}, {}};
    for (qsizetype index = 0; index < std::ssize(expected); ++index) {
        EXPECT_EQ(passage.usfmReferenceForMarker(index, markers), expected[index]) << index;
    }
}

TEST(ScriptureMarkers, TheActiveOneIsTheLastReached) {
    const QList<VerseMarker> markers = {{1, 500}, {2, 4000}, {3, 9000}};
    // A marker is active from its own offset on: 3999 still belongs to the first, 4000 to the
    // second. Before the first there is none, given as -1.
    for (const auto& [position, index] : {std::pair{100, -1}, {3999, 0}, {4000, 1}, {20000, 2}}) {
        EXPECT_EQ(activeVerseMarkerIndex(markers, position), index) << position;
    }
    EXPECT_EQ(activeVerseMarkerIndex({}, 0), -1);
}

TEST(ScripturePassages, SumTheirAudioBeforeRoundingAndJoinTheirTexts) {
    const ScriptureAudioSegment segment = {.startSeconds = 1, .endSeconds = 2.0004};
    // Each segment lasts 1.0004 s. Together they make 2000.8 ms, rounded to 2001; rounding each
    // one first would give 2000.
    EXPECT_EQ((ScripturePassage{.audioSegments = {segment, segment}}).totalDuration(), 2001ms);
    EXPECT_EQ(joinPassageText({{.text = u"a "_s}, {.text = u" "_s}, {.text = u"b"_s}}), u"a \n\nb");
}

} // namespace
} // namespace orvel
