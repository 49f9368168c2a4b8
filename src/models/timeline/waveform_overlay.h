#pragma once

#include <QtGlobal>

#include <chrono>
#include <optional>

namespace orvel {

/// What a position is measured from: the start of the stored take, or the start of the insert that
/// is being recorded into it.
enum class WaveformOverlaySpace { stored, liveTail };

struct OverlayPosition {
    qint64 ms = 0;
    WaveformOverlaySpace space = WaveformOverlaySpace::stored;

    bool operator==(const OverlayPosition&) const = default;
};

/// The horizontal scale of a waveform, which opens around an insert while that is recorded.
struct WaveformScale {
    double pixelsPerSecond = 0;
    /// Set only while an insert is being recorded.
    std::optional<qint64> insertPositionMs;
    double liveInsertWidth = 0;

    bool operator==(const WaveformScale&) const = default;
};

/// A stored position exactly at the insert stays to its left.
[[nodiscard]] double overlayXFromPosition(const WaveformScale& scale, OverlayPosition position);
[[nodiscard]] double overlayXFromPositionMs(const WaveformScale& scale, qint64 storedMs);
[[nodiscard]] OverlayPosition overlayPositionFromX(const WaveformScale& scale,
                                                   qint64 storedDurationMs, double x);

/// How far a committed insert of this length moves what follows it.
[[nodiscard]] std::chrono::microseconds
insertCommittedShift(std::optional<std::chrono::microseconds> insertDuration);

/// A position exactly at the insert does not move.
[[nodiscard]] std::chrono::microseconds
shiftStoredPositionAfterInsert(std::chrono::microseconds position,
                               std::chrono::microseconds insertPosition,
                               std::chrono::microseconds shift);

/// Moves a stamp from the clock of the live samples onto the measured length of the insert.
[[nodiscard]] qint64 commitLiveInsertStampMs(qint64 committedShiftMs, qint64 insertPositionMs,
                                             qint64 liveTailDurationMs, qint64 stampMs);

} // namespace orvel
