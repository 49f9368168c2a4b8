#pragma once

#include <QtGlobal>

#include <optional>

namespace orvel {

/// The distance from one waveform bar to the next, and the width of a bar, in pixels.
struct WaveformBarLayout {
    double step = 0;
    double width = 0;

    bool operator==(const WaveformBarLayout&) const = default;
};

/// The samples that one bar stands for: from `start` up to, not including, `end`.
struct WaveformSampleRange {
    qsizetype start = 0;
    qsizetype end = 0;

    bool operator==(const WaveformSampleRange&) const = default;
};

/// The bars of a waveform of this width; they spread out so that their number stays bounded.
[[nodiscard]] WaveformBarLayout waveformBarLayout(double width);
[[nodiscard]] int waveformBarCountInRun(double runWidth, double step);
[[nodiscard]] WaveformSampleRange waveformBarSampleRange(int barIndex, qsizetype sampleCount,
                                                         double step, double pxPerSample);

/// A bar's share of the full height, from 0 at -50 dBFS to 1 at -5 dBFS.
[[nodiscard]] double barHeightFractionFromDbfs(double dbfs);

/// The width with the overhang of the last bar.
[[nodiscard]] double waveformPaintedWidth(double width);
/// The painted width, or the viewport's when that is larger.
[[nodiscard]] double waveformContentWidth(double width, double viewportWidth);
[[nodiscard]] qint64 waveformMsFromX(qint64 durationMs, double x, double pxPerSecond);

/// The scroll offset that keeps the growing end of a recording in view.
[[nodiscard]] double tailFollowScrollOffset(double maxExtent, double viewportWidth,
                                            double paintedWidth);
/// The scroll offset that keeps the head of an insert, at `x`, in view.
[[nodiscard]] double insertFollowScrollOffset(double x, double maxExtent, double viewportWidth,
                                              double paintedWidth);
/// The scroll offset that centres the playhead, or none while it is comfortably in view.
[[nodiscard]] std::optional<double> playheadFollowScrollOffset(double offset, double inset,
                                                               double maxExtent, double x,
                                                               double viewportWidth);

} // namespace orvel
