/*
 * Checks the numbers behind a drawn waveform: levels made from PCM, resampled, judged fit for use,
 * stitched across segments and shifted by a gain, and then the bars and scroll offsets that show
 * them. Levels run from 0 for silence to 1 for full scale, on a decibel scale, so a gain is an
 * addition to a level. The functions under test take plain values, so no case depends on another.
 */
#include "models/recording/waveform_geometry.h"
#include "models/recording/waveform_samples.h"

#include <gmock/gmock.h>

#include <cmath>

namespace orvel {
namespace {

using testing::DoubleNear;
using testing::ElementsAre;

TEST(WaveformSamples, PeaksAreLevelsOverSixtyDecibels) {
    // Four peaks from eight values take two values each, and the larger magnitude counts. 1036 is
    // about 30 dB below full scale, and (60 - 30) / 60 gives 0.5; 33 is almost 60 dB below and
    // gives nearly 0. The magnitude of -32768 does not fit in a qint16, so it must be taken in a
    // wider type.
    const qint16 pcm[] = {0, 0, 100, -32768, 1036, 5, 33, 0};
    EXPECT_THAT(legacyPeaksFromPcm16(pcm, 4),
                ElementsAre(0, 1, DoubleNear(0.5, 0.001), DoubleNear(0, 0.002)));
    // The count asked for is met even when there are fewer PCM values than peaks.
    EXPECT_EQ(legacyPeaksFromPcm16(pcm, 50).size(), 50);
}

TEST(WaveformSamples, ResamplingPicksFromFirstToLast) {
    // The source index is i * (size - 1) / (count - 1), rounded down. Going from two values to
    // four gives 0, 0.33, 0.67 and 1, so the second value appears only at the end. A count of one
    // would divide by zero and needs a path of its own.
    EXPECT_THAT(resampleToCount({1, 2, 3, 4, 5}, 3), ElementsAre(1, 3, 5));
    EXPECT_THAT(resampleToCount({1, 2}, 4), ElementsAre(1, 1, 1, 2));
    EXPECT_THAT(resampleToCount({1, 5, 2}, 1), ElementsAre(5));
    EXPECT_THAT(resampleToCount({}, 2), ElementsAre(0, 0));
}

TEST(WaveformSamples, AreUsableWhenDenseAndLoudEnough) {
    const auto waveform = [](int loud, int quiet) {
        return QList<double>(loud, 0.16) + QList<double>(quiet, 0.15);
    };
    // Fifty samples suffice for one second and 49 do not. Of the fifty, 5 at 0.16 are enough and 4
    // are not. For an hour 6000 samples pass, far fewer than fifty a second.
    EXPECT_TRUE(waveformSamplesAreUsable(waveform(5, 45), 1000));
    EXPECT_FALSE(waveformSamplesAreUsable(waveform(4, 46), 1000));
    EXPECT_FALSE(waveformSamplesAreUsable(waveform(49, 0), 1000));
    EXPECT_TRUE(waveformSamplesAreUsable(waveform(6000, 0), 3'600'000));

    const auto previous = waveform(100, 0);
    // Copying a QList shares its data, while the list in the next line has equal values in a
    // buffer of its own. The differing answers show that sharing, not equality, marks a waveform
    // as not newly extracted.
    EXPECT_FALSE(shouldPersistExtractedWaveform(1000, QList(previous), previous));
    EXPECT_TRUE(shouldPersistExtractedWaveform(1000, waveform(100, 0), previous));
}

TEST(WaveformSamples, StitchingKeepsWhatLiesBetweenTheTrims) {
    // Trimming 10 ms from both ends of the first segment leaves 2 and 3 at 10 ms a sample. The
    // second segment is drawn at the same density, so its one sample fills 30 ms as three.
    EXPECT_THAT(
        stitchSegmentEnvelopes(
            {{.samples = {1, 2, 3, 4}, .durationMs = 40, .trimStartMs = 10, .trimEndMs = 10},
             {.samples = {7}, .durationMs = 30}}),
        ElementsAre(2, 3, 7, 7, 7));
    const auto hour = stitchSegmentEnvelopes(
        {{.samples = {1}, .durationMs = 900'000}, {.samples = {2}, .durationMs = 2'700'000}});
    EXPECT_EQ(hour.size(), 12'000);
    // Samples are shared out by time, not by source sample count: 900 of 3600 seconds is a quarter
    // of 12,000.
    EXPECT_EQ(hour.count(1.0), 3000);
}

TEST(WaveformSamples, AGainRaisesAllButTheUnchangedRangesAndSilence) {
    using std::chrono::milliseconds;
    using std::chrono::seconds;
    // Eight samples of a quarter second each; the audio from 0.5 s to 1 s kept its level.
    const QList<double> waveform{0.5, 0.5, 0.5, 0.5, 0, 0.5, 0.95, 0.5};
    const QList<TimeRange> unchanged{{.start = milliseconds(500), .end = seconds(1)}};
    // Over a 60 dB scale, 6 dB adds 0.1, and 0.95 stops at 1. Silence stays 0, as a raised zero
    // would show sound where there is none.
    EXPECT_THAT(waveformWithGain(waveform, seconds(2), 6, unchanged),
                ElementsAre(DoubleNear(0.6, 1e-9), DoubleNear(0.6, 1e-9), 0.5, 0.5, 0,
                            DoubleNear(0.6, 1e-9), 1, DoubleNear(0.6, 1e-9)));
    EXPECT_THAT(waveformWithGain(waveform, seconds(2), -30, {}),
                ElementsAre(0, 0, 0, 0, 0, 0, DoubleNear(0.45, 1e-9), 0));
    EXPECT_EQ(waveformWithGain(waveform, seconds(2), 0, {}), waveform);
}

TEST(WaveformGeometry, BarsSpreadOutOverVeryWideWaveforms) {
    EXPECT_EQ(waveformBarLayout(60'000), (WaveformBarLayout{5, 3}));
    EXPECT_EQ(waveformBarLayout(900'000), (WaveformBarLayout{80, 6}));
    // An infinite width gets the same layout as an ordinary one, so no infinite spacing reaches
    // the drawing.
    EXPECT_EQ(waveformBarLayout(INFINITY), (WaveformBarLayout{5, 3}));
    EXPECT_EQ(waveformContentWidth(100, 50), 104);
    // Bar 1 covers 5 to 10, which at 0.4 per sample is 12.5 to 25; the start rounds down. With 20
    // per sample the end, 0.5, rounds up to 1, so the bar still has a sample. Bar 3 would start at
    // 37.5, beyond the 30 samples, and gets an empty range.
    EXPECT_EQ(waveformBarSampleRange(1, 30, 5, 0.4), (WaveformSampleRange{12, 25}));
    EXPECT_EQ(waveformBarSampleRange(1, 3, 5, 20), (WaveformSampleRange{0, 1}));
    EXPECT_EQ(waveformBarSampleRange(3, 30, 5, 0.4), WaveformSampleRange{});
}

TEST(WaveformGeometry, ScrollingFollowsOnlyWhatLeavesTheView) {
    // The view shows 100 to 500, and 10 is added to the playhead's place. At 110 it stands at 120,
    // just 20 inside the left edge, and nothing moves. At 471 it stands at 481, too near the right
    // edge, so the view centres on it: 481 - 200 = 281. At 109 centring would give a negative
    // offset, which is held at 0.
    EXPECT_EQ(playheadFollowScrollOffset(100, 10, 1000, 110, 400), std::nullopt);
    EXPECT_EQ(playheadFollowScrollOffset(100, 10, 1000, 471, 400), 281);
    EXPECT_EQ(playheadFollowScrollOffset(100, 10, 1000, 109, 400), 0);
    EXPECT_EQ(insertFollowScrollOffset(500, 1000, 400, 900), 244);
    EXPECT_EQ(insertFollowScrollOffset(900, 1000, 400, 900), 548);
}

} // namespace
} // namespace orvel
