/*
 * Converts between times in a take and pixels of its waveform, which has a gap at the insert point
 * while an insert is recorded. Both directions have to agree on which side of the gap an edge
 * belongs to. The remaining functions move stored positions and live stamps to their places once
 * the insert is committed.
 */
#include "models/timeline/waveform_overlay.h"

#include <algorithm>
#include <cmath>

namespace orvel {
namespace {

double xOf(qint64 ms, const WaveformScale& scale) {
    return static_cast<double>(ms) / 1000 * scale.pixelsPerSecond;
}

bool isOpen(const WaveformScale& scale) {
    return scale.insertPositionMs && std::isfinite(scale.liveInsertWidth) &&
           scale.liveInsertWidth > 0;
}

} // namespace

double overlayXFromPosition(const WaveformScale& scale, OverlayPosition position) {
    if (!(scale.pixelsPerSecond > 0)) {
        return 0;
    }
    const double x = xOf(position.ms, scale);
    if (position.space == WaveformOverlaySpace::liveTail) {
        return xOf(scale.insertPositionMs.value_or(0), scale) + x;
    }
    // At 100 px/s, with an insert at 2000 ms and a gap of 50 px, stored 3000 ms lands at 350 px
    // and stored 2000 ms at 200 px. An empty optional compares less than any number, so isOpen has
    // to be tested first.
    return isOpen(scale) && scale.insertPositionMs < position.ms ? x + scale.liveInsertWidth : x;
}

double overlayXFromPositionMs(const WaveformScale& scale, qint64 storedMs) {
    return overlayXFromPosition(scale, {.ms = storedMs});
}

OverlayPosition overlayPositionFromX(const WaveformScale& scale, qint64 storedDurationMs,
                                     double x) {
    if (!(scale.pixelsPerSecond > 0) || !std::isfinite(x)) {
        return {};
    }
    const auto msOf = [&scale](double width) { return width / scale.pixelsPerSecond * 1000; };
    if (isOpen(scale)) {
        const double insertX = xOf(scale.insertPositionMs.value_or(0), scale);
        // With the same figures, 350 px loses the gap and gives stored 3000 ms, while 220 px gives
        // 200 ms into the live tail.
        if (x > insertX + scale.liveInsertWidth) {
            x -= scale.liveInsertWidth;
        } else if (x > insertX) {
            return {.ms = std::llround(msOf(x - insertX)), .space = WaveformOverlaySpace::liveTail};
        }
    }
    const auto end = static_cast<double>(std::max<qint64>(storedDurationMs, 0));
    return {.ms = std::llround(std::clamp(msOf(x), 0.0, end))};
}

std::chrono::microseconds
insertCommittedShift(std::optional<std::chrono::microseconds> insertDuration) {
    constexpr std::chrono::microseconds none{};
    return std::max(none, insertDuration.value_or(none));
}

std::chrono::microseconds shiftStoredPositionAfterInsert(std::chrono::microseconds position,
                                                         std::chrono::microseconds insertPosition,
                                                         std::chrono::microseconds shift) {
    return shift.count() <= 0 || insertPosition >= position ? position : position + shift;
}

qint64 commitLiveInsertStampMs(qint64 committedShiftMs, qint64 insertPositionMs,
                               qint64 liveTailDurationMs, qint64 stampMs) {
    // A tail of zero would divide by zero below. Otherwise a stamp of 1000 ms in a live tail of
    // 2000 ms, committed as 1900 ms at 10000 ms, becomes 10950 ms.
    if (committedShiftMs < 1 || liveTailDurationMs < 1) {
        return insertPositionMs;
    }
    return insertPositionMs + std::llround(static_cast<double>(committedShiftMs * stampMs) /
                                           static_cast<double>(liveTailDurationMs));
}

} // namespace orvel
