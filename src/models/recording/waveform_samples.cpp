/*
 * Turns peaks and dBFS values into levels, and checks, trims, joins and adjusts lists of such
 * levels. The functions keep no state, but they share the constants below, so a change to one
 * shifts several results. The count from expectedPeakCount is the measure for
 * waveformSamplesAreUsable, which helps decide both whether a stored waveform is reused and
 * whether a new one is saved. For a take of several segments, stitchSegmentEnvelopes cuts each
 * envelope to its trims and resamples it to one common rate.
 */
#include "models/recording/waveform_samples.h"

#include <algorithm>
#include <cmath>

namespace orvel {
namespace {

constexpr double levelRangeDb = 60;
// This is -100 dBFS, far below the -60 dBFS floor, so the cut-off alters no level and only keeps
// zero out of the logarithm.
constexpr double silentPeak = 0.00001;
constexpr double pcm16FullScale = 32'768;

constexpr qint64 msPerPeak = 10;
// At 10 ms per peak, the lower bound applies below half a second and the upper one beyond two
// minutes.
constexpr qint64 minPeakCount = 50;
constexpr qint64 maxPeakCount = 12'000;

constexpr double audibleLevel = 0.15;
constexpr qsizetype minAudiblePercent = 10;

} // namespace

double levelFromDbfs(double dbfs) {
    return std::clamp((dbfs + levelRangeDb) / levelRangeDb, 0.0, 1.0);
}

double levelFromPeak(double peak) {
    return std::abs(peak) < silentPeak ? 0 : levelFromDbfs(20 * std::log10(std::abs(peak)));
}

qsizetype expectedPeakCount(qint64 durationMs) {
    return std::clamp(durationMs / msPerPeak, minPeakCount, maxPeakCount);
}

double uniformPeakRateHzFor(qint64 totalMs) {
    constexpr double fullRateHz = 1000.0 / msPerPeak;
    if (totalMs < 1) {
        return fullRateHz;
    }
    // The rate stays at 100 Hz up to two minutes and then falls: four minutes, 240,000 ms, give 50
    // Hz.
    return std::min(fullRateHz, maxPeakCount * 1000.0 / static_cast<double>(totalMs));
}

QList<double> legacyPeaksFromPcm16(std::span<const qint16> samples, qsizetype peakCount) {
    if (samples.empty() || peakCount < 1) {
        return {};
    }
    const qint64 count = std::ssize(samples);
    QList<double> peaks;
    peaks.reserve(peakCount);
    for (qint64 window = 0; window < peakCount; ++window) {
        // Both edges come from the product, so rounding never adds up: 10 samples in 4 windows
        // start at 0, 2, 5 and 7.
        const qint64 start = window * count / peakCount;
        // With more windows than samples some would be empty; these read the one sample at their
        // start, which is always below `count`.
        const qint64 length = std::max<qint64>(1, (window + 1) * count / peakCount - start);
        int peak = 0;
        // Widened to int because the magnitude of -32,768 does not fit in 16 bits.
        for (const int sample :
             samples.subspan(static_cast<size_t>(start), static_cast<size_t>(length))) {
            peak = std::max(peak, std::abs(sample));
        }
        peaks.append(levelFromPeak(peak / pcm16FullScale));
    }
    return peaks;
}

std::optional<double> peakReferenceDbfs(const QList<double>& samples) {
    if (samples.isEmpty()) {
        return std::nullopt;
    }
    // The inverse of levelFromDbfs: a loudest level of 0.75 gives -15 dBFS. Silence gives the
    // floor, -60, and not an empty result.
    return std::max(0.0, std::ranges::max(samples)) * levelRangeDb - levelRangeDb;
}

QList<double> resampleToCount(const QList<double>& samples, qsizetype count) {
    if (count < 1) {
        return {};
    }
    if (samples.isEmpty()) {
        return QList<double>(count, 0.0);
    }
    if (samples.size() == count) {
        return samples;
    }
    // The spread below divides by `count - 1`, so a single sample is a case of its own and takes
    // the loudest level.
    if (count == 1) {
        return {std::ranges::max(samples)};
    }
    QList<double> picked;
    picked.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        // Samples are picked, not averaged: 5 reduced to 3 keep indexes 0, 2 and 4, and a peak at
        // 1 or 3 is lost. Growing a list repeats samples.
        picked.append(samples[(samples.size() - 1) * i / (count - 1)]);
    }
    return picked;
}

bool waveformSamplesAreUsable(const QList<double>& samples, qint64 durationMs) {
    // Half the expected density is enough: ten seconds expect 1,000 samples, and 500 still pass.
    if (samples.isEmpty() || durationMs <= 0 ||
        samples.size() * 2 < expectedPeakCount(durationMs)) {
        return false;
    }
    const auto audible =
        std::ranges::count_if(samples, [](double level) { return level > audibleLevel; });
    // At least a tenth of the samples must lie above level 0.15, which is -51 dBFS.
    return audible * 100 >= samples.size() * minAudiblePercent;
}

bool canReuseStoredWaveform(bool audioChanged, qint64 durationMs, const QList<double>& stored) {
    return !audioChanged && waveformSamplesAreUsable(stored, durationMs);
}

bool isFallbackWaveform(const QList<double>& extracted, const QList<double>& fallback) {
    // Compares storage, not values, so a copy that has been written to since no longer counts as
    // the fallback.
    return extracted.isSharedWith(fallback);
}

bool shouldPersistExtractedWaveform(qint64 durationMs, const QList<double>& extracted,
                                    const QList<double>& previous) {
    return !isFallbackWaveform(extracted, previous) &&
           waveformSamplesAreUsable(extracted, durationMs);
}

qint64 SegmentEnvelope::effectiveMs() const {
    return std::max<qint64>(0, durationMs - trimStartMs - trimEndMs);
}

QList<double> SegmentEnvelope::trimmedSamples() const {
    if (durationMs < 1) {
        return samples;
    }
    const auto indexAt = [this](qint64 ms) -> qsizetype {
        // For 1,000 samples over 10,000 ms, trims of 2,000 and 1,000 ms give indexes 200 and 900,
        // which leaves 700 samples.
        return std::llround(static_cast<double>(ms * samples.size()) /
                            static_cast<double>(durationMs));
    };
    const auto start = std::clamp<qsizetype>(indexAt(trimStartMs), 0, samples.size());
    // `start` is the lower bound, so trims that overlap give an empty list and not a negative
    // length.
    const auto end = std::clamp(indexAt(durationMs - trimEndMs), start, samples.size());
    return samples.mid(start, end - start);
}

bool allEnvelopesExtracted(const QList<SegmentEnvelope>& envelopes) {
    // The check for an empty list is needed because all_of holds for no elements.
    return !envelopes.isEmpty() && std::ranges::all_of(envelopes, [](const auto& envelope) {
        return envelope.extracted && !envelope.samples.isEmpty();
    });
}

QList<double> stitchSegmentEnvelopes(const QList<SegmentEnvelope>& envelopes) {
    qint64 totalMs = 0;
    for (const auto& envelope : envelopes) {
        totalMs += envelope.effectiveMs();
    }
    const double rateHz = uniformPeakRateHzFor(totalMs);

    QList<double> stitched;
    for (const auto& envelope : envelopes) {
        const qsizetype count =
            std::llround(static_cast<double>(envelope.effectiveMs()) * rateHz / 1000);
        // Even a segment trimmed to nothing adds one sample, and one without samples adds zeros,
        // so later segments keep their place.
        stitched += resampleToCount(envelope.trimmedSamples(), std::max<qsizetype>(1, count));
    }
    // Rounding and the minimum of one sample per segment can push the sum slightly past the limit.
    return stitched.size() > maxPeakCount ? resampleToCount(stitched, maxPeakCount) : stitched;
}

QList<double> waveformWithGain(QList<double> waveform, std::chrono::microseconds length,
                               double gainDb, const QList<TimeRange>& unchanged) {
    if (gainDb == 0 || !std::isfinite(gainDb) || length.count() <= 0) {
        return waveform;
    }
    const double step = static_cast<double>(length.count()) / static_cast<double>(waveform.size());
    // The ranges come in order, so one pass finds the range of each sample.
    auto range = unchanged.begin();
    for (qsizetype index = 0; index < waveform.size(); ++index) {
        // A sample is judged by the middle of its time span, so one that straddles the edge of a
        // range goes wholly to one side.
        const double middle = (static_cast<double>(index) + 0.5) * step;
        while (range != unchanged.end() && static_cast<double>(range->end.count()) <= middle) {
            ++range;
        }
        const bool isUnchanged =
            range != unchanged.end() && static_cast<double>(range->start.count()) <= middle;
        if (!isUnchanged && waveform[index] > 0) {
            // Levels are linear in decibels, so gain is an addition: 6 dB adds 0.1. Levels clamped
            // at either end cannot be restored by the opposite gain.
            waveform[index] = std::clamp(waveform[index] + gainDb / levelRangeDb, 0.0, 1.0);
        }
    }
    return waveform;
}

} // namespace orvel
