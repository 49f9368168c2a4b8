/*
 * Computes the sizes of waveform bars, the samples behind each bar, and the scroll offsets that
 * follow recording, inserting and playback. The functions keep no state and work on pixel widths
 * from the caller. waveformBarLayout() sets the step between bars, which waveformPaintedWidth()
 * uses for its extra room at the end. The follow functions keep their offsets between zero and the
 * given extent.
 */
#include "models/recording/waveform_geometry.h"

#include <algorithm>
#include <cmath>

namespace orvel {
namespace {

constexpr double baseBarStepPx = 5;
constexpr double maxBarCount = 12'000;
constexpr double barWidthShare = 0.6;
constexpr double minBarWidthPx = 1.5;
constexpr double maxBarWidthPx = 6;

constexpr double quietestDrawnDbfs = -50;
constexpr double loudestDrawnDbfs = -5;
constexpr double barHeightExponent = 1.5;

constexpr double tailRoomPx = 48;
constexpr double insertLeadPx = 24;
constexpr double insertViewportShare = 0.7;
constexpr double playheadMarginPx = 20;

bool isPositiveFinite(double value) {
    return std::isfinite(value) && value > 0;
}

double clampScroll(double offset, double maxExtent) {
    return std::clamp(offset, 0.0, std::max(0.0, maxExtent));
}

} // namespace

WaveformBarLayout waveformBarLayout(double width) {
    double step = baseBarStepPx;
    // A width of 100 000 px would need 20 000 bars at 5 px, so the step doubles to 10 and gives 10
    // 000. An infinite width is kept out, as it would double the step until that overflowed.
    while (isPositiveFinite(width) && width / step > maxBarCount) {
        step *= 2;
    }
    // From a step of 10 px on, the bar stays at 6 px and only the gaps grow.
    return {.step = step, .width = std::clamp(barWidthShare * step, minBarWidthPx, maxBarWidthPx)};
}

int waveformBarCountInRun(double runWidth, double step) {
    if (!isPositiveFinite(runWidth) || !(step > 0)) {
        return 0;
    }
    return std::max(1, static_cast<int>(std::ceil(runWidth / step)));
}

WaveformSampleRange waveformBarSampleRange(int barIndex, qsizetype sampleCount, double step,
                                           double pxPerSample) {
    const double left = barIndex * step;
    const double runWidth = static_cast<double>(sampleCount) * pxPerSample;
    // Written as a negated whole so that a NaN, which fails every comparison, also gives the empty
    // range.
    if (!(sampleCount > 0 && pxPerSample > 0 && step > 0 && left < runWidth)) {
        return {};
    }
    const auto indexAt = [&](double x) {
        return static_cast<qsizetype>(std::floor(x / pxPerSample));
    };
    const auto start = std::clamp<qsizetype>(indexAt(left), 0, sampleCount - 1);
    // A bar covers at least one sample, even where samples are wider than bars: at 20 px per
    // sample and a step of 5, bar 1 gets samples 0 up to 1. The start was held to the last sample,
    // so the lower bound cannot pass the upper.
    const auto end = std::clamp(indexAt(std::min(left + step, runWidth)), start + 1, sampleCount);
    return {.start = start, .end = end};
}

double barHeightFractionFromDbfs(double dbfs) {
    const double level = std::clamp(dbfs, quietestDrawnDbfs, loudestDrawnDbfs);
    // Levels at or below -50 give 0 and those from -5 up give 1. Halfway, at -27.5, the exponent
    // makes it about 0.35 instead of 0.5.
    return std::pow((level - quietestDrawnDbfs) / (loudestDrawnDbfs - quietestDrawnDbfs),
                    barHeightExponent);
}

double waveformPaintedWidth(double width) {
    if (!isPositiveFinite(width)) {
        return 0;
    }
    const auto bar = waveformBarLayout(width);
    // At a width of 1000 the step is 5 and the bar 3, so the result is 1004.
    return width + bar.step / 2 + bar.width / 2;
}

double waveformContentWidth(double width, double viewportWidth) {
    const double painted = waveformPaintedWidth(width);
    return isPositiveFinite(viewportWidth) ? std::max(painted, viewportWidth) : painted;
}

qint64 waveformMsFromX(qint64 durationMs, double x, double pxPerSecond) {
    if (durationMs <= 0 || !(pxPerSecond > 0)) {
        return 0;
    }
    return std::llround(std::clamp(x / pxPerSecond * 1000, 0.0, static_cast<double>(durationMs)));
}

double tailFollowScrollOffset(double maxExtent, double viewportWidth, double paintedWidth) {
    return clampScroll(paintedWidth + tailRoomPx - viewportWidth, maxExtent);
}

double insertFollowScrollOffset(double x, double maxExtent, double viewportWidth,
                                double paintedWidth) {
    // The tail offset serves as the upper limit, so following an insert does not scroll past the
    // room kept after the painted end. With x at 500 and a viewport of 400, the offset is 244 if
    // that limit allows.
    return clampScroll(x + insertLeadPx - insertViewportShare * viewportWidth,
                       tailFollowScrollOffset(maxExtent, viewportWidth, paintedWidth));
}

std::optional<double> playheadFollowScrollOffset(double offset, double inset, double maxExtent,
                                                 double x, double viewportWidth) {
    const double playhead = x + inset;
    // In a viewport of 400 at offset 0, a playhead from 20 to 380 moves nothing, while one at 390
    // scrolls to 190. A viewport under 40 px has no such resting zone, so each call recentres.
    if (offset + playheadMarginPx <= playhead &&
        playhead <= offset + viewportWidth - playheadMarginPx) {
        return std::nullopt;
    }
    return clampScroll(playhead - viewportWidth / 2, maxExtent);
}

} // namespace orvel
