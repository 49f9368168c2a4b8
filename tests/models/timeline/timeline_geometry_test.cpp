/*
 * Checks the arithmetic that ties audio time to pixels on a waveform, and the level list drawn
 * along it. The overlay tests cover a gap that opens while an insert is being recorded and closes
 * into a plain shift once it is committed. The zoom tests cover the fit, the limits on scale and
 * track width, and which wheel movements the waveform keeps. Zero, infinite, NaN and huge inputs
 * are included because each must still give a usable number.
 */
#include "models/timeline/flat_amplitudes.h"
#include "models/timeline/waveform_overlay.h"
#include "models/timeline/waveform_zoom.h"
#include "utils/literals.h"

#include <limits>

#include <gtest/gtest.h>

#include <algorithm>

namespace orvel {
namespace {

using namespace std::chrono_literals;

TEST(WaveformOverlay, OpensAroundAGrowingInsert) {
    // At 40 pixels a second the insert point sits at 200. Times up to it are unaffected and later
    // ones move right by 80, so 5001 is at 200.04 + 80. Pixels inside the gap belong to the live
    // tail: 240 is 40 past its start, or 1000 ms.
    const WaveformScale scale{
        .pixelsPerSecond = 40, .insertPositionMs = 5000, .liveInsertWidth = 80};
    EXPECT_DOUBLE_EQ(overlayXFromPositionMs(scale, 5000), 200);
    EXPECT_DOUBLE_EQ(overlayXFromPositionMs(scale, 5001), 280.04);
    EXPECT_DOUBLE_EQ(overlayXFromPosition(scale, {500, WaveformOverlaySpace::liveTail}), 220);

    const std::pair<double, OverlayPosition> cases[] = {
        {-10, {0}},    {200, {5000}},    {240, {1000, WaveformOverlaySpace::liveTail}},
        {320, {6000}}, {9000, {10'000}}, {qInf(), {0}}};
    for (const auto& [x, position] : cases) {
        EXPECT_EQ(overlayPositionFromX(scale, 10'000, x), position) << x;
    }
}

TEST(WaveformOverlay, CommitsAnInsertAtItsMeasuredLength) {
    EXPECT_EQ(shiftStoredPositionAfterInsert(5s, 5s, 2s), 5s);
    EXPECT_EQ(shiftStoredPositionAfterInsert(5001ms, 5s, 2s), 7001ms);
    EXPECT_EQ(insertCommittedShift(-1s), 0s);
    // The stamp is scaled from the live length to the measured one: 8000 + 2200 × 1500 / 2000 =
    // 9650. A live length of 0 cannot be divided by, and gives the insert point.
    EXPECT_EQ(commitLiveInsertStampMs(2200, 8000, 2000, 1500), 9650);
    EXPECT_EQ(commitLiveInsertStampMs(2200, 8000, 0, 1500), 8000);
}

TEST(FlatAmplitudes, JoinsOnlyWhatIsHeard) {
    const QList<AudioSegment> segments{
        {.id = u"a"_s, .duration = 4s, .trimStart = 1s, .trimEnd = 2s},
        {.id = u"b"_s, .duration = 9s, .isDeleted = true},
        {.id = u"c"_s, .duration = 2s}};
    const auto levels = flatAmplitudes(
        segments, {{u"a"_s, {0.1, 0.2, 0.3, 0.4}}, {u"b"_s, {1.0}}, {u"c"_s, {0.9}}});
    // There are 100 levels a second. The trims leave the second from 1 s to 2 s of the first
    // segment, whose level is 0.2.
    EXPECT_EQ(levels, QList<double>(100, 0.2) + QList<double>(200, 0.9));
    EXPECT_EQ(sampleIndexAt(1s, 3s, levels.size()), 100);
    // A time past the end gives the list's size, one beyond the last index, so it serves as an end
    // bound and not for reading.
    EXPECT_EQ(sampleIndexAt(9s, 3s, levels.size()), 300);
}

TEST(FlatAmplitudes, StandsInForUnknownLevelsWithinTheBound) {
    const auto levels = flatAmplitudes({{.id = u"a"_s, .duration = 240s}}, {});
    // At 100 a second, 240 s would need 24'000 levels; the list is capped at half of that.
    EXPECT_EQ(levels.size(), 12'000);
    EXPECT_GE(std::ranges::min(levels), 0.15);
    EXPECT_GT(std::ranges::max(levels), 0.5);
}

TEST(WaveformZoom, StaysBetweenTheFitAndTheCeiling) {
    // The 48 is taken off the width first: 800 pixels over 10 s.
    EXPECT_EQ(waveformFitPixelsPerSecond(10'000, 848, 48), 80);
    EXPECT_EQ(waveformFitPixelsPerSecond(0, 848, 48), 40);
    EXPECT_EQ(waveformZoomFloor(80), 5);
    // The floor drops below 5 when a long recording needs a smaller scale to fit.
    EXPECT_EQ(waveformZoomFloor(1.25), 1.25);
    EXPECT_EQ(waveformClampZoom(300, 5), 250);
    EXPECT_EQ(waveformClampZoom(qQNaN(), qQNaN()), 5);
    EXPECT_EQ(waveformPinchPixelsPerSecond(100, 40, 150, 5), 60);
    // Keeps the audio under the focus in place: (1000 + 400 − 24) × 60 / 40 + 24 − 400 = 1688, the
    // inset of 24 not being scaled.
    EXPECT_DOUBLE_EQ(waveformZoomFocusOffset(1000, 24, 400, 60, 40), 1688);
}

TEST(WaveformZoom, KeepsTheWholeOfAnyLengthWithinTheWidestTrack) {
    constexpr double widest = 16'777'215;
    EXPECT_EQ(waveformZoomWithinTrack(250, 3'600'000 * 10), 250) << "ten hours at the closest";
    EXPECT_EQ(waveformZoomWithinTrack(40, 0), 40);
    for (const qint64 durationMs : {qint64(1) << 40, std::numeric_limits<qint64>::max()}) {
        const double zoom = waveformZoomWithinTrack(defaultWaveformZoom, durationMs);
        // The extra pixel allows for rounding in the division and multiplication.
        EXPECT_LE(static_cast<double>(durationMs) / 1000 * zoom, widest + 1) << durationMs;
        EXPECT_GT(zoom, 0) << durationMs;
    }
}

TEST(WaveformZoom, LeavesTheWheelToThePageAtEitherEnd) {
    // At the end of the scroll range, moving back is still claimed but moving further on is not,
    // unless the first argument is true.
    EXPECT_TRUE(waveformWheelClaimsScroll(false, -60, 500, 500));
    EXPECT_FALSE(waveformWheelClaimsScroll(false, 60, 500, 500));
    EXPECT_TRUE(waveformWheelClaimsScroll(true, 60, 500, 500));
}

} // namespace
} // namespace orvel
