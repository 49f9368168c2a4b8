/*
 * Joins the levels of the active segments into one list for drawing, and maps a time to an index
 * in such a list. One rate, set from the total active length, serves every segment, so equal
 * lengths of audio get about equally many levels. A segment without known levels gets a pattern
 * made from its id, with the count that real levels would be resampled to.
 */
#include "models/timeline/flat_amplitudes.h"

#include "models/recording/waveform_samples.h"

#include <algorithm>
#include <cmath>

namespace orvel {
namespace {

// The remainder at each step keeps the hash below 1'000'003, so the product cannot overflow. Qt's
// own `qHash` may be seeded differently in each run, which would change the pattern.
qint64 stableHash(const QString& text) {
    qint64 hash = 0;
    for (const QChar unit : text) {
        hash = (hash * 31 + unit.unicode()) % 1'000'003;
    }
    return hash;
}

QList<double> placeholderLevels(const QString& segmentId, qsizetype count) {
    const qint64 seed = stableHash(segmentId);
    QList<double> levels(count);
    for (qsizetype index = 0; index < count; ++index) {
        const double progress = static_cast<double>(index) / static_cast<double>(count);
        const double phase = std::fmod(progress * 3.7 + static_cast<double>(seed) * 0.1, 1.0);
        const double swell = (phase * 2 - 1) * 0.3 + 0.4;
        const double jitter = static_cast<double>((seed + 17 * index) % 13) / 13;
        // The swell runs from 0.1 to 0.7 and the jitter from 0 to 12/13, so the lower bound does
        // take effect: seed 0 at index 0 gives 0.06, raised to 0.15.
        levels[index] = std::clamp(swell * 0.6 + jitter * 0.4, 0.15, 1.0);
    }
    return levels;
}

QList<double> levelsOf(const AudioSegment& segment, const QList<double>& known, double rateHz) {
    const qint64 lengthMs = wholeMilliseconds(segment.effectiveDuration());
    if (lengthMs <= 0) {
        return {};
    }
    // Even the shortest segment gets one level: 40 ms at a rate of 20 would round down to 0.
    const auto count = std::max<qsizetype>(
        1, static_cast<qsizetype>(static_cast<double>(lengthMs) * rateHz / 1000));
    if (known.isEmpty()) {
        return placeholderLevels(segment.id, count);
    }
    // The known levels span the whole file, so the untrimmed length goes with them and the trim is
    // cut off before resampling.
    const SegmentEnvelope envelope{.samples = known,
                                   .durationMs = wholeMilliseconds(segment.duration),
                                   .trimStartMs = wholeMilliseconds(segment.trimStart),
                                   .trimEndMs = wholeMilliseconds(segment.trimEnd)};
    return resampleToCount(envelope.trimmedSamples(), count);
}

} // namespace

QList<double> flatAmplitudes(const QList<AudioSegment>& segments,
                             const SegmentAmplitudes& amplitudes) {
    qint64 totalMs = 0;
    for (const auto& segment : segments) {
        totalMs += segment.isActive() ? wholeMilliseconds(segment.effectiveDuration()) : 0;
    }
    const double rateHz = uniformPeakRateHzFor(totalMs);

    QList<double> levels;
    for (const auto& segment : segments) {
        // An id that is not in the hash yields an empty list, which leads to the placeholder.
        if (segment.isActive()) {
            levels += levelsOf(segment, amplitudes.value(segment.id), rateHz);
        }
    }
    return levels;
}

qsizetype sampleIndexAt(std::chrono::microseconds position, std::chrono::microseconds total,
                        qsizetype count) {
    const qint64 totalMs = wholeMilliseconds(total);
    if (totalMs < 1 || count < 1) {
        return 0;
    }
    const double index =
        static_cast<double>(count * wholeMilliseconds(position)) / static_cast<double>(totalMs);
    // The result may equal `count`, one past the last level, so it is a boundary and not always a
    // valid index. 5000 of 20000 ms among 100 levels gives 25.
    return std::clamp<qsizetype>(std::llround(index), 0, count);
}

} // namespace orvel
