#pragma once

#include "models/recording/audio_segment.h"

#include <QList>

#include <optional>
#include <span>

namespace orvel {

// A waveform is a list of levels from 0 to 1, which stand for -60 to 0 dBFS.

[[nodiscard]] double levelFromDbfs(double dbfs);
/// The level of a linear peak, where 1 is full scale.
[[nodiscard]] double levelFromPeak(double peak);

/// How many samples the waveform of audio this long has: one per 10 ms, within bounds.
[[nodiscard]] qsizetype expectedPeakCount(qint64 durationMs);
/// The samples per second at which a whole take fits the largest waveform.
[[nodiscard]] double uniformPeakRateHzFor(qint64 totalMs);

/// The level of the loudest sample in each of `peakCount` equal windows.
[[nodiscard]] QList<double> legacyPeaksFromPcm16(std::span<const qint16> samples,
                                                 qsizetype peakCount);
[[nodiscard]] std::optional<double> peakReferenceDbfs(const QList<double>& samples);
/// Picks `count` samples, evenly spread from the first to the last.
[[nodiscard]] QList<double> resampleToCount(const QList<double>& samples, qsizetype count);

/// Whether a waveform is dense and loud enough to be a true picture of its audio.
[[nodiscard]] bool waveformSamplesAreUsable(const QList<double>& samples, qint64 durationMs);
[[nodiscard]] bool canReuseStoredWaveform(bool audioChanged, qint64 durationMs,
                                          const QList<double>& stored);

/// Whether an extraction answered with the very list it was given to fall back on. Equal values
/// that were freshly extracted do not count.
[[nodiscard]] bool isFallbackWaveform(const QList<double>& extracted,
                                      const QList<double>& fallback);
[[nodiscard]] bool shouldPersistExtractedWaveform(qint64 durationMs, const QList<double>& extracted,
                                                  const QList<double>& previous);

/// The waveform of a segment's whole file, with the trims that say which part of it is heard.
struct SegmentEnvelope {
    QList<double> samples;
    qint64 durationMs = 0;
    qint64 trimStartMs = 0;
    qint64 trimEndMs = 0;
    /// The samples were read from the file, and are not the live levels of the recording.
    bool extracted = false;

    [[nodiscard]] qint64 effectiveMs() const;
    /// The samples between the trims.
    [[nodiscard]] QList<double> trimmedSamples() const;

    bool operator==(const SegmentEnvelope&) const = default;
};

[[nodiscard]] bool allEnvelopesExtracted(const QList<SegmentEnvelope>& envelopes);
/// The waveform of the take that the segments make, at one uniform rate.
[[nodiscard]] QList<double> stitchSegmentEnvelopes(const QList<SegmentEnvelope>& envelopes);
/// `waveform`, an even picture of audio this `length`, after all but the `unchanged` ranges of
/// the audio were made `gainDb` louder. Silence stays silent.
[[nodiscard]] QList<double> waveformWithGain(QList<double> waveform,
                                             std::chrono::microseconds length, double gainDb,
                                             const QList<TimeRange>& unchanged);

} // namespace orvel
