/*
 * Turns sound levels into what a meter draws: one function thins a long list to bucket means, the
 * other lays out a centred row of bars for a given size. Neither keeps state between calls.
 */
#include "services/refine/level_meter.h"

#include "models/recording/waveform_geometry.h"

#include <algorithm>
#include <numeric>

namespace orvel {

namespace {

constexpr qsizetype bucketCount = 50;
constexpr int maxBarCount = 200;
constexpr double barWidth = 3;
constexpr double barGap = 1.5;
constexpr double barStep = barWidth + barGap;
constexpr double tallestBarShare = 0.85;
constexpr double levelRangeDb = 60;
constexpr double idleFraction = 0.2;
constexpr double idlePeakFraction = 0.35;

} // namespace

QList<double> downsampleWaveform(const QList<double>& levels) {
    if (levels.size() <= bucketCount) {
        return levels;
    }
    QList<double> means;
    for (qsizetype bucket = 0; bucket < bucketCount; ++bucket) {
        // Multiplying before dividing spreads the remainder: 120 levels fall into 0–2, 2–4, 4–7
        // and so on, ends excluded. With more than 50 levels no bucket is empty, so the mean never
        // divides by zero.
        const auto start = levels.begin() + bucket * levels.size() / bucketCount;
        const auto end = levels.begin() + (bucket + 1) * levels.size() / bucketCount;
        means.append(std::accumulate(start, end, 0.0) / static_cast<double>(end - start));
    }
    return means;
}

QList<QRectF> levelMeterBars(const QList<double>& levels, QSizeF size) {
    // The last bar needs no gap after it: a width of 100 gives 101.5 / 4.5, so 22 bars spanning
    // 97.5, with 1.25 left on each side.
    const int count =
        std::clamp(static_cast<int>((size.width() + barGap) / barStep), 1, maxBarCount);
    const double left = (size.width() - (count * barStep - barGap)) / 2;
    const double tallest = size.height() * tallestBarShare;
    QList<QRectF> bars;
    for (int bar = 0; bar < count; ++bar) {
        double fraction = bar % 3 == 1 ? idlePeakFraction : idleFraction;
        if (!levels.isEmpty()) {
            // With fewer levels than bars, neighbouring bars repeat a level. A level of 0.5
            // becomes -30 dBFS.
            const double level = std::clamp(levels[bar * levels.size() / count], 0.0, 1.0);
            fraction = barHeightFractionFromDbfs((level - 1) * levelRangeDb);
        }
        const double height = std::max(barWidth, fraction * tallest);
        bars.append({left + bar * barStep, (size.height() - height) / 2, barWidth, height});
    }
    return bars;
}

} // namespace orvel
