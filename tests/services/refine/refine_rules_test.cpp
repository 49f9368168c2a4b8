/*
 * Checks the rules behind the refine track without a player or a device: which marker a tap
 * reaches, what a long press selects, how a range is named, and how the selection and level meter
 * behave. Most cases are tables of input and expected result, with values placed on or just beside
 * a boundary. Times are in milliseconds and the takes are 20,000 long.
 */
#include "l10n/app_localizations.h"
#include "services/refine/level_meter.h"
#include "services/refine/refine_selection.h"
#include "support/records/builders.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

const QList<qint64> offsets{2000, 5000, 12'000};

TEST(TrackRules, ATapReachesTheNearestMarkerWithin24Pixels) {
    // At 10 pixels a second the markers sit at x = 20, 50 and 120. The reach includes its edge: -4
    // is 24 pixels from the first marker and hits, -4.5 misses. At 35 the first two are both 15
    // away and the earlier one wins.
    const std::pair<double, std::optional<int>> cases[] = {
        {-4.5, std::nullopt}, {-4, 0}, {35, 0}, {36, 1}, {74, 1}, {75, std::nullopt}, {144, 2}};
    for (const auto& [x, marker] : cases) {
        EXPECT_EQ(markerNearTap(offsets, 20'000, x, 10), marker) << x;
    }
}

TEST(TrackRules, ATapIsNotTakenByAMarkerWithNothingToPlay) {
    // Two verses marked at one moment, and markers at and past the end of the take.
    const QList<qint64> marked{2000, 5000, 5000, 20'000, 20'100};
    // Index 1 has no length because index 2 starts at the same moment, so taps near x = 50 get 2.
    // The tap at 190 is only 10 pixels from the marker at 200, but that marker is at the end of
    // the take.
    const std::pair<double, std::optional<int>> cases[] = {
        {50, 2}, {45, 2}, {190, std::nullopt}, {200, std::nullopt}};
    for (const auto& [x, marker] : cases) {
        EXPECT_EQ(markerNearTap(marked, 20'000, x, 10), marker) << x;
    }
}

TEST(TrackRules, LongPressesSelectTheLeadInOneVerseOrSeveral) {
    const auto hold = [](qint64 ms, std::optional<int> anchor) {
        return selectionForHold(offsets, 20'000, ms, anchor);
    };
    // A press before the first marker selects the lead-in and ignores the anchor.
    EXPECT_EQ(hold(500, 1), (TrackSelection{{0, 2000}}));
    EXPECT_EQ(hold(6000, {}), (TrackSelection{{5000, 12'000}, VerseRange{1, 1, 1}}));
    // With an anchor the selection covers every verse between it and the press, in either
    // direction. 15,000 lies in verse 2, so the range runs from 5000 to the end of the take.
    EXPECT_EQ(hold(15'000, 1), (TrackSelection{{5000, 20'000}, VerseRange{1, 2}}));
    EXPECT_EQ(hold(2000, 1), (TrackSelection{{2000, 12'000}, VerseRange{0, 1}}));
    EXPECT_FALSE(selectionForHold({}, 20'000, 500, {}));
    // The press falls on a marker at the very end, where no audio is left to select.
    EXPECT_FALSE(selectionForHold({0, 20'000}, 20'000, 20'000, {}));
}

TEST(TrackRules, ARangeIsNamedByTheVersesItTouches) {
    // Verse numbers carry the chapter in the thousands: 3036 is shown as 3:36.
    const QList<TranslationVerseMarker> markers{
        {.verseStart = 3036, .positionMs = 2000},
        {.verseStart = 4001, .verseEnd = 4002, .positionMs = 5000},
        {.verseStart = 4003, .positionMs = 12'000}};
    // A range that merely ends on a marker does not touch that verse, so {0, 2000} has no label.
    // One millisecond more on each side is enough, as {4999, 12,001} shows.
    const std::pair<TakeRange, std::optional<QString>> cases[] = {
        {{0, 2000}, std::nullopt},
        {{0, 5000}, u"v. 3:36"_s},
        {{5000, 12'000}, u"v. 4:1–4:2"_s},
        {{4999, 12'001}, u"v. 3:36–4:3"_s},
        {{15'000, 16'000}, u"v. 4:3"_s}};
    for (const auto& [range, label] : cases) {
        EXPECT_EQ(verseLabelsForRange(markers, range, AppLocalizations()), label) << range.endMs;
    }
}

TEST(RefineSelection, HoldsARangeOrAQuoteButNeverBoth) {
    RefineSelection selection;
    // Dragging backwards gives the same range with its ends in order.
    selection.dragRange(9000, 4000);
    selection.endRangeDrag();
    EXPECT_EQ(selection.range(), (TakeRange{4000, 9000}));

    EXPECT_FALSE(quoteOfSelection(u" \n"_s, u"2"_s));
    selection.setQuote(*quoteOfSelection(u" light "_s, u"2"_s));
    EXPECT_FALSE(selection.range());
    EXPECT_EQ(selection.quote()->text, u"light"_s);

    // The drag replaces the quote at once, but at 99 ms the range is too short to keep and is
    // dropped when the drag ends.
    selection.dragRange(1000, 1099);
    EXPECT_FALSE(selection.quote());
    selection.endRangeDrag();
    EXPECT_FALSE(selection.range());
}

TEST(LevelMeter, AveragesLongRecordingsAndKeepsItsBarsInside) {
    // 150 levels become 50 averages of 3. Since 75 divides by 3, no group mixes silent and full
    // levels.
    const QList<double> levels = QList<double>(75, 0.0) + QList<double>(75, 1.0);
    EXPECT_EQ(downsampleWaveform(levels), QList<double>(25, 0.0) + QList<double>(25, 1.0));

    const QList<QRectF> bars = levelMeterBars(levels, {100, 28});
    ASSERT_EQ(bars.size(), 22);
    // The left and right margins are equal, so the bars are centred.
    EXPECT_DOUBLE_EQ(bars.first().left(), 100 - bars.last().right());
    // Silence still draws a bar 3 high, and a full level reaches 85% of the height.
    EXPECT_DOUBLE_EQ(bars.first().height(), 3);
    EXPECT_DOUBLE_EQ(bars.last().height(), 28 * 0.85);
    // The number of bars grows with the width but stops at 200.
    EXPECT_EQ(levelMeterBars(levels, {5000, 28}).size(), 200);

    // With no levels, bars of fixed, uneven heights are drawn, and bar 3 is as high as bar 0.
    const QList<QRectF> idle = levelMeterBars({}, {100, 28});
    ASSERT_EQ(idle.size(), 22);
    EXPECT_DOUBLE_EQ(idle[0].height(), 28 * 0.85 * 0.2);
    EXPECT_DOUBLE_EQ(idle[1].height(), 28 * 0.85 * 0.35);
    EXPECT_DOUBLE_EQ(idle[3].height(), idle[0].height());
}

} // namespace
} // namespace orvel
