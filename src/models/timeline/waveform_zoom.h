#pragma once

#include <Qt>

namespace orvel {

// A zoom is a number of pixels per second of audio.

inline constexpr double defaultWaveformZoom = 40;
inline constexpr double maxWaveformZoom = 250;

inline constexpr double zoomInButtonFactor = 1.5;
inline constexpr double zoomOutButtonFactor = 2.0 / 3;
inline constexpr double zoomInWheelFactor = 1.18;
inline constexpr double zoomOutWheelFactor = 0.85;

/// How far a take can be zoomed out: to 5 px/s, or further until it fits.
[[nodiscard]] double waveformZoomFloor(double fitZoom);
[[nodiscard]] double waveformClampZoom(double zoom, double floor);
/// `zoom`, or less where the whole take would not fit the widest track a window can hold: the
/// length of a damaged record would otherwise put its end past any whole number of pixels. No
/// take shorter than days is held back.
[[nodiscard]] double waveformZoomWithinTrack(double zoom, qint64 durationMs);
[[nodiscard]] double waveformFitPixelsPerSecond(qint64 durationMs, double viewportWidth,
                                                double horizontalInset = 0);
[[nodiscard]] double waveformPinchPixelsPerSecond(double startDistance, double startZoom,
                                                  double distance, double floor);

/// The scroll offset, not yet clamped, that keeps the same moment under `focusX` of the viewport.
[[nodiscard]] double waveformZoomFocusOffset(double offset, double leadingInset, double focusX,
                                             double newZoom, double oldZoom);

/// Whether a waveform takes a turn of the wheel, which it leaves to the page once it cannot scroll
/// any further that way. `delta` is in pixels, positive towards the end.
[[nodiscard]] bool waveformWheelClaimsScroll(bool isZoom, double delta, double maxExtent,
                                             double offset);

/// Whether the wheel zooms with these keys held.
[[nodiscard]] bool waveformPointerScrollIsZoom(Qt::KeyboardModifiers modifiers);

} // namespace orvel
