/*
 * Checks how texts are joined to the section markers of a take: imported verses are merged into
 * markers, exported text is parsed and merged back, and markers read from a label track take over
 * the texts of those they replace. A verse may be marked more than once, so texts go by verse
 * first and by order among equals.
 */
#include "models/verse_text/marker_text.h"

#include "models/verse_text/section_markers.h"
#include "scripture/plain_text.h"
#include "scripture/usfm_reader.h"
#include "utils/literals.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using Markers = QList<TranslationVerseMarker>;

TEST(MarkerText, FillsTheClosestMarkerOrAddsOne) {
    const Markers markers = {{1, 2, 100, u"bt"_s, u"old"_s},
                             {1, {}, 200, {}, {}},
                             {3, 4, 300, {}, {}},
                             {5, {}, 400, {}, u"kept"_s}};
    // Verse 1 passes over the marker of verses 1 to 2 and fills the one at 200 that marks it
    // alone; verse 3 has no such marker and takes the one of 3 to 4. The blank text of verse 5
    // leaves "kept" in place and is not counted. Verses 6 to 7, marked nowhere, get a new marker
    // at 0, ahead of the rest.
    const auto merged = mergeImportedVerseText(
        markers, {{1, {}, u"a"_s}, {3, {}, u"b"_s}, {5, {}, u" "_s}, {6, 7, u"c"_s}},
        u"transcription");
    EXPECT_EQ(merged.markers, (Markers{{6, 7, 0, {}, u"c"_s},
                                       markers[0],
                                       {1, {}, 200, {}, u"a"_s},
                                       {3, 4, 300, {}, u"b"_s},
                                       markers[3]}));
    EXPECT_EQ(merged.filled, 2);
    EXPECT_EQ(merged.added, 1);
}

TEST(MarkerText, FillsTheThousandsOfSectionsOfALongTakeAtOnce) {
    constexpr int sections = 20'000;
    Markers markers;
    QList<VerseText> verses;
    for (int verse = 1; verse <= sections; ++verse) {
        markers.append({.verseStart = verse, .positionMs = verse});
        verses.append({verse, {}, u"text"_s});
    }
    // One verse without a marker, so that adding is timed along with filling.
    verses.append({sections + 1, {}, u"new"_s});
    QElapsedTimer took;
    took.start();
    const auto merged = mergeImportedVerseText(markers, verses, u"back_translation");
    // Looking through every section for each verse would hold the window for seconds.
    EXPECT_LT(took.elapsed(), 1000);
    EXPECT_EQ(merged.filled, sections);
    EXPECT_EQ(merged.added, 1);
    // The added marker stands first, so index 20,000 is the last of 20,001 and belongs to verse
    // 20,000.
    EXPECT_EQ(merged.markers.at(sections).backTranslation, u"text"_s);
}

TEST(MarkerText, ExportedTextReturnsToItsOwnMarkers) {
    const auto passage = u"43003035-43004006";
    // Across chapters a verse number carries its chapter, as 3036 for 3:36. Verse 4:3 is marked
    // twice, so "first" and "again" must return in the order they went out.
    const Markers markers = {{4003, {}, 0, u"first"_s, u"tx"_s},
                             {3036, 4002, 100, u"bridge"_s, {}},
                             {4003, {}, 200, u"again"_s, {}}};
    // Only the back translations are cleared: the transcription "tx" must come through the merge
    // untouched.
    auto emptied = markers;
    for (auto& marker : emptied) {
        marker.backTranslation.clear();
    }
    const auto type = u"back_translation";
    for (const auto& parsed : {parsePlainText(serializePlainText(passage, markers, type), passage),
                               parseUsfm(serializeUsfm(passage, markers, type), passage)}) {
        EXPECT_EQ(mergeImportedVerseText(emptied, parsed.verses, type).markers, markers);
    }
    EXPECT_EQ(inVerseOrder(markers, passage), (Markers{markers[1], markers[0], markers[2]}));
}

TEST(SectionMarkers, ComeInTheOrderOfTheAudio) {
    // Starts are in seconds, so 2.5 becomes 2500 ms, and the later label is given first to show
    // the sorting.
    EXPECT_EQ(parseSectionMarkers(u"2.5\t3\t3:17-18\n0\t1\t16", u"43003016-43003018").markers,
              (Markers{{16, {}, 0, {}, {}}, {17, 18, 2500, {}, {}}}));
}

TEST(SectionMarkers, NewTimingsKeepTheTextsOfTheSameVerses) {
    // A verse marked twice gives its texts in the order of the audio; an end that is not after
    // the start marks one verse, as the label track's markers do.
    const Markers former{{17, {}, 9000, u"second"_s, {}},
                         {16, 16, 100, {}, u"one verse"_s},
                         {17, {}, 2000, u"first"_s, {}},
                         {18, 19, 5000, {}, u"a range"_s},
                         {20, {}, 7000, {}, u"unmarked now"_s}};
    // Verse 17 had two texts and now has three markers: the text from 2000 goes to the first, the
    // one from 9000 to the second, and the third stays empty.
    const Markers timed{{16, {}, 0, {}, {}},
                        {17, {}, 1000, {}, {}},
                        {17, {}, 3000, {}, {}},
                        {17, {}, 4000, {}, {}},
                        {18, {}, 6000, {}, {}}};
    EXPECT_EQ(withTextsOf(timed, former), (Markers{{16, {}, 0, {}, u"one verse"_s},
                                                   {17, {}, 1000, u"first"_s, {}},
                                                   {17, {}, 3000, u"second"_s, {}},
                                                   {17, {}, 4000, {}, {}},
                                                   {18, {}, 6000, {}, {}}}));
}

TEST(SectionMarkers, NewTimingsForThousandsOfSectionsKeepTheirTextsAtOnce) {
    // As many as a label track may hold, of which only the first marks a verse that the take
    // marked before.
    constexpr int sections = 10'000;
    Markers former;
    Markers timed;
    for (int section = 0; section < sections; ++section) {
        former.append({.verseStart = section + 1, .positionMs = section, .transcription = u"t"_s});
        // The new markers begin at verse 10,000, which the last former marker holds.
        timed.append({.verseStart = sections + section, .positionMs = section});
    }
    QElapsedTimer took;
    took.start();
    const Markers kept = withTextsOf(timed, former);
    // Looking through every former marker for each new one would hold the window for seconds.
    EXPECT_LT(took.elapsed(), 1000);
    EXPECT_EQ(kept.first().transcription, u"t"_s);
    EXPECT_TRUE(kept.last().transcription.isEmpty());
}

} // namespace
} // namespace orvel
