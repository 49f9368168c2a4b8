/*
 * Works out the zoom of a waveform, the scroll offset that goes with it, and whether a turn of the
 * wheel belongs to it. The zoom that fits the take sets the floor, and the floor bounds the clamp
 * through which a pinch passes.
 */
#include "models/timeline/waveform_zoom.h"

#include <algorithm>
#include <cmath>

namespace orvel {
namespace {

constexpr double usualZoomFloor = 5;

bool isPositiveFinite(double value) {
    return std::isfinite(value) && value > 0;
}

double finiteOrZero(double value) {
    return std::isfinite(value) ? value : 0;
}

} // namespace

double waveformZoomFloor(double fitZoom) {
    return isPositiveFinite(fitZoom) ? std::min(fitZoom, usualZoomFloor) : usualZoomFloor;
}

double waveformClampZoom(double zoom, double floor) {
    // Capping the lower bound at the maximum keeps the bounds in order, as std::clamp requires: a
    // floor of 300 becomes 250.
    const double least =
        std::min(isPositiveFinite(floor) ? floor : usualZoomFloor, maxWaveformZoom);
    return std::isfinite(zoom) ? std::clamp(zoom, least, maxWaveformZoom) : least;
}

double waveformZoomWithinTrack(double zoom, qint64 durationMs) {
    // The widest widget Qt lays out.
    constexpr double widestTrackPx = 16'777'215;
    if (durationMs <= 0) {
        return zoom;
    }
    return std::min(zoom, widestTrackPx / (static_cast<double>(durationMs) / 1000));
}

double waveformFitPixelsPerSecond(qint64 durationMs, double viewportWidth, double horizontalInset) {
    const double room = viewportWidth - horizontalInset;
    if (durationMs <= 0 || !isPositiveFinite(viewportWidth) || !(room > 0)) {
        return defaultWaveformZoom;
    }
    // A take of 10 s in 800 px with an inset of 20 px gives 78 px/s. The result is not clamped, so
    // a take of 1 s gives 780.
    return room / (static_cast<double>(durationMs) / 1000);
}

double waveformPinchPixelsPerSecond(double startDistance, double startZoom, double distance,
                                    double floor) {
    const bool canScale = startDistance > 0 && startZoom > 0;
    return waveformClampZoom(canScale ? startZoom * distance / startDistance : startZoom, floor);
}

double waveformZoomFocusOffset(double offset, double leadingInset, double focusX, double newZoom,
                               double oldZoom) {
    if (!(oldZoom > 0) || !std::isfinite(newZoom)) {
        return finiteOrZero(offset);
    }
    // With offset 100, inset 20 and focus 220, a zoom of 40 has 7.5 s under the focus; at 80 the
    // offset becomes 400.
    const double seconds = (offset + focusX - leadingInset) / oldZoom;
    return finiteOrZero(seconds * newZoom + leadingInset - focusX);
}

bool waveformWheelClaimsScroll(bool isZoom, double delta, double maxExtent, double offset) {
    if (isZoom) {
        return true;
    }
    if (!std::isfinite(delta) || !std::isfinite(maxExtent) || !std::isfinite(offset) ||
        maxExtent < 0) {
        return false;
    }
    // At offset 0 a delta of -30 is clamped back to 0 and the page gets the turn; at 90 of 100 a
    // delta of 30 still moves and is claimed.
    return std::clamp(offset + delta, 0.0, maxExtent) != offset;
}

bool waveformPointerScrollIsZoom(Qt::KeyboardModifiers modifiers) {
    return modifiers.testAnyFlags(Qt::ControlModifier | Qt::MetaModifier);
}

} // namespace orvel
