/*
 * Checks how taps and ranges edit a take's verse markers, how verses are labelled, and how holding
 * the waveform turns markers into a time selection. A marker covers its start verse up to its
 * optional end verse, and in time it lasts until the next marker or the end of the audio. Edits
 * report what they removed as well as the new list. The shared markers are deliberately out of
 * time order, since the lookups may not rely on it and edits keep the order of the rest.
 */
#include "models/timeline/verse_marker_edits.h"
#include "models/timeline/verse_selection.h"
#include "support/test_environment.h"
#include "utils/literals.h"

#include <gtest/gtest.h>
#include <limits>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using Markers = QList<TranslationVerseMarker>;

const Markers markers{{.verseStart = 5, .positionMs = 9000},
                      {.verseStart = 1, .positionMs = 1000},
                      {.verseStart = 2, .verseEnd = 4, .positionMs = 4000}};

TEST(VerseMarkerEdits, ATapMarksAVerseOrRemovesWhatCoversIt) {
    const auto placed = applyVerseChipTap(markers, 6, 700);
    EXPECT_TRUE(placed.placed);
    EXPECT_EQ(placed.markers, (markers + Markers{{.verseStart = 6, .positionMs = 700}}));

    // Verse 3 is covered twice here, by the range 2 to 4 and by a marker of its own. One tap takes
    // both away, and the result names the first of them.
    const auto removed = applyVerseChipTap(markers + Markers{{.verseStart = 3}}, 3, 700);
    EXPECT_FALSE(removed.placed);
    EXPECT_EQ(removed.removed, markers[2]);
    EXPECT_EQ(removed.markers, markers.first(2));
}

// Stored or received data may end a marker before it starts: a chip still finds, shows and removes
// it, as the marker of the verse it starts at.
TEST(VerseMarkerEdits, AMarkerEndingBeforeItStartsCoversItsFirstVerse) {
    const TranslationVerseMarker backwards{.verseStart = 6, .verseEnd = 3, .positionMs = 9500};
    const Markers held = markers + Markers{backwards};
    EXPECT_EQ(markerForVerse(held, 6), backwards);
    // Verse 3 still finds the marker for 2 to 4, so the backwards one does not reach down to its
    // end verse.
    EXPECT_FALSE(markerForVerse(held, 3) == backwards);
    const auto removed = applyVerseChipTap(held, 6, 700);
    EXPECT_EQ(removed.removed, backwards);
    EXPECT_EQ(removed.markers, markers);
    const VerseChipLayout layout{.verses = {1, 2, 3, 4, 5, 6, 7}};
    const auto range = applyVerseRange(held, 6, 7, layout, 700);
    ASSERT_TRUE(range);
    EXPECT_EQ(range->removed, Markers{backwards});
}

TEST(VerseMarkerEdits, ARangeDisplacesOverlapsAndStaysInItsSegment) {
    // A segment start is an index into verses, not a verse: index 5 is verse 8, so 5 and 8 lie in
    // different segments.
    const VerseChipLayout layout{.verses = {1, 2, 3, 4, 5, 8, 9}, .segmentStarts = {5}};
    // The ends may come in either order. The range 4 to 5 overlaps the marker for 5 and the one
    // for 2 to 4, and both go completely, even though verses 2 and 3 are left without a marker.
    const auto range = applyVerseRange(markers, 5, 4, layout, 700);
    ASSERT_TRUE(range);
    EXPECT_EQ(range->markers,
              (Markers{markers[1], {.verseStart = 4, .verseEnd = 5, .positionMs = 700}}));
    EXPECT_EQ(range->removed, (Markers{markers[0], markers[2]}));

    // A single verse is not a range.
    EXPECT_FALSE(applyVerseRange(markers, 4, 4, layout, 0));
    EXPECT_FALSE(applyVerseRange(markers, 5, 8, layout, 0));
    EXPECT_TRUE(applyVerseRange(markers, 8, 9, layout, 0));
}

TEST(VerseMarkerEdits, LabelsRangesAndBooks) {
    // Thousands carry the chapter, so 1001 is chapter 1, verse 1. A number without a chapter shows
    // the verse alone.
    EXPECT_EQ(verseMarkerLabel({.verseStart = 1001, .verseEnd = 1003}, {}), u"1:1–1:3"_s);
    EXPECT_EQ(verseMarkerLabel({.verseStart = 7, .verseEnd = 7}, {}), u"7"_s);
    EXPECT_EQ(verseChipLabel(43003016, {{43, u"Jn"_s}}), u"Jn3:16"_s);
    EXPECT_EQ(verseChipLabel(43003016, {}), u"3:16"_s);
}

TEST(WaveformHold, SelectsAVerseThenARange) {
    using Result = WaveformHoldResult;
    const auto hold = [](std::optional<int> anchor, std::chrono::microseconds position) {
        return resolveWaveformHold(markers, 12s, anchor, position);
    };
    EXPECT_EQ(hold({}, 5s), (Result{.selection = TimeRange{4s, 9s}, .verseAnchor = 2}));
    // The anchored verse 5 lasts from 9 s to 12 s and the held verse 1 from 1 s to 4 s; the
    // selection covers both and what lies between, and the anchor is used up.
    EXPECT_EQ(hold(5, 2s), (Result{.selection = TimeRange{1s, 12s}}));
    // Before the first marker there is no verse to join to the anchor, so the unmarked lead-in is
    // selected by itself.
    EXPECT_EQ(hold(5, 500ms), (Result{.selection = TimeRange{0s, 1s}}));
    // An anchor that no marker covers is kept, and nothing is selected.
    EXPECT_EQ(hold(77, 5s), (Result{.verseAnchor = 77}));
    EXPECT_EQ(resolveWaveformHold({}, 12s, 5, 3s), (Result{.cursor = 3s}));

    // A recording counted longer than it came out leaves its last marker past the end, and a take
    // from elsewhere may hold one before the start: the selection stays on the audio.
    const Markers outside{{.verseStart = 1, .positionMs = -3000},
                          {.verseStart = 2, .positionMs = 4000},
                          {.verseStart = 3, .positionMs = 15'000}};
    // The start of −3000 is clipped to 0; further down, the end of 15'000 is clipped to the 12 s
    // duration.
    EXPECT_EQ(resolveWaveformHold(outside, 12s, {}, 1s),
              (Result{.selection = TimeRange{0s, 4s}, .verseAnchor = 1}));
    EXPECT_EQ(resolveWaveformHold(outside, 12s, {}, 5s),
              (Result{.selection = TimeRange{4s, 12s}, .verseAnchor = 2}));
    EXPECT_EQ(resolveWaveformHold(outside, 12s, 1, 11s), (Result{.selection = TimeRange{0s, 12s}}));
    // A stored position may be as far as any count of milliseconds goes.
    const Markers farOut{{.verseStart = 1, .positionMs = 4000},
                         {.verseStart = 2, .positionMs = std::numeric_limits<qint64>::max()}};
    EXPECT_EQ(resolveWaveformHold(farOut, 12s, {}, 5s),
              (Result{.selection = TimeRange{4s, 12s}, .verseAnchor = 1}));
}

} // namespace
} // namespace orvel
