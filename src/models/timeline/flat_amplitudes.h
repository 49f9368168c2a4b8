#pragma once

#include "models/recording/audio_segment.h"

#include <QHash>

namespace orvel {

/// Segment id to the levels of that segment's whole file.
using SegmentAmplitudes = QHash<QString, QList<double>>;

/// The levels that a timeline draws: those of the active segments, trimmed and joined at one rate.
/// A segment whose levels are not known yet gets a steady pattern of its own.
[[nodiscard]] QList<double> flatAmplitudes(const QList<AudioSegment>& segments,
                                           const SegmentAmplitudes& amplitudes);

/// Where `position` falls among `count` levels that span `total`: 0 to `count`.
[[nodiscard]] qsizetype sampleIndexAt(std::chrono::microseconds position,
                                      std::chrono::microseconds total, qsizetype count);

} // namespace orvel
