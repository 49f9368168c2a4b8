/*
 * Turns moments of a take into horizontal pixels and back, and decides how far the view scrolls. A
 * change of state, zoom, size or end room goes through fitScrollRange(), which resets the
 * scroller's range and tells listeners. Following the microphone comes after that step, since it
 * reads the new range. Marks are placed through scale(), which carries the shift of a running
 * insert; scrolling and widths use unshiftedXOf(), which leaves the insert out.
 */
#include "views/waveform/waveform_viewport.h"

#include "models/recording/take_format.h"
#include "models/recording/waveform_geometry.h"
#include "models/recording/waveform_samples.h"
#include "views/kit/input/pan_scroller.h"

#include <QWidget>

namespace orvel {

namespace {
constexpr qint64 liveSampleMs = WaveformTimelineState::liveSampleLength.count();
constexpr double compactBelowHeight = 90;
constexpr double insertEdgeMargin = 40;
} // namespace

WaveformViewport::WaveformViewport(QWidget* view)
    : QObject(view), _scroller(new PanScroller(view)) {}

void WaveformViewport::setState(WaveformTimelineState state) {
    // Compared with the old list before the move below replaces it. Lists that share one buffer
    // hold the same samples, so a state that changes just the cursor or a flag does not scan the
    // take again for its peak.
    if (!state.storedSamples.isSharedWith(_state.storedSamples)) {
        _storedPeak = peakReferenceDbfs(state.storedSamples);
    }
    _state = std::move(state);
    fitScrollRange();
}

void WaveformViewport::setPlaybackPosition(std::chrono::microseconds position) {
    _state.playbackPosition = position;
    if (_state.playing) {
        scrollToPosition(position);
    }
}

void WaveformViewport::appendLiveSample(double level) {
    _state.liveSamples.append(level);
    fitScrollRange();
    followRecording();
}

void WaveformViewport::setSize(QSizeF size) {
    _size = size;
    fitScrollRange();
    if (_state.isCapturing()) {
        followRecording();
    }
}

void WaveformViewport::setEndRoom(double room) {
    if (std::exchange(_endRoom, room) != room) {
        fitScrollRange();
    }
}

bool WaveformViewport::isCompact() const {
    return _size.height() < compactBelowHeight;
}

double WaveformViewport::fitZoom() const {
    return waveformFitPixelsPerSecond(wholeMilliseconds(_state.totalDuration), _size.width(),
                                      2 * inset);
}

double WaveformViewport::zoomFloor() const {
    return waveformZoomFloor(fitZoom());
}

void WaveformViewport::setZoom(double zoom, double focusViewX) {
    const double allowed = waveformClampZoom(zoom, zoomFloor());
    if (allowed == _zoom) {
        return;
    }
    // Worked out from the old zoom and the old scroll offset, so it must come before `_zoom`
    // changes. The jump comes last, when the range suits the new zoom.
    const double offset =
        waveformZoomFocusOffset(_scroller->offset(), inset, focusViewX, allowed, _zoom);
    _zoom = allowed;
    fitScrollRange();
    _scroller->jumpTo(offset);
}

void WaveformViewport::fitToView() {
    if (wholeMilliseconds(_state.totalDuration) >= 1) {
        setZoom(fitZoom(), 0);
        // Needed even when the zoom already fits, as setZoom() then returns without scrolling.
        _scroller->jumpTo(0);
    }
}

void WaveformViewport::scrollToPosition(std::chrono::microseconds position) {
    if (const auto offset =
            playheadFollowScrollOffset(_scroller->offset(), inset, _scroller->maxOffset(),
                                       unshiftedXOf(position), _size.width())) {
        _scroller->jumpTo(*offset);
    }
}

void WaveformViewport::followRecording() {
    const double painted = waveformPaintedWidth(unshiftedXOf(_state.totalDuration) + liveWidth());
    if (!_state.insertRecording || !_state.insertPosition) {
        _scroller->jumpTo(tailFollowScrollOffset(_scroller->maxOffset(), _size.width(), painted));
        return;
    }
    const double edge = unshiftedXOf(*_state.insertPosition) + liveWidth();
    const double edgeInView = edge - contentXFromViewX(0);
    // The view stays still while the growing edge is at least 40 pixels inside it. In a view 600
    // wide at offset 0, an edge at content x 500 lies at 524 and causes no jump; one at 540 lies
    // at 564, past 560, and does.
    if (edgeInView < insertEdgeMargin || edgeInView > _size.width() - insertEdgeMargin) {
        _scroller->jumpTo(
            insertFollowScrollOffset(edge, _scroller->maxOffset(), _size.width(), painted));
    }
}

void WaveformViewport::fitScrollRange() {
    // The end room is added to the bars alone, so it widens the range only once bars and room
    // together exceed the content width.
    const double extent =
        std::max(contentWidth(), waveformPaintedWidth(barsWidth()) + _endRoom) + 2 * inset;
    _scroller->setMaxOffset(extent - _size.width());
    emit geometryChanged();
}

WaveformScale WaveformViewport::scale() const {
    if (!_state.insertRecording || !_state.insertPosition) {
        return {.pixelsPerSecond = _zoom};
    }
    return {.pixelsPerSecond = _zoom,
            .insertPositionMs = wholeMilliseconds(*_state.insertPosition),
            .liveInsertWidth = liveWidth()};
}

double WaveformViewport::pixelsPerSample() const {
    // A 3 s take at 50 pixels per second is 150 wide, so 300 levels get 0.5 pixels each. With no
    // levels or no width, the live spacing is used, which also avoids dividing by zero.
    const double width = unshiftedXOf(_state.totalDuration);
    const auto count = static_cast<double>(_state.storedSamples.size());
    // Even a single level stands for the whole take, however short, so that what is recorded next
    // goes on where the take ends.
    return count > 0 && width > 0 ? width / count : livePixelsPerSample();
}

double WaveformViewport::livePixelsPerSample() const {
    return _zoom * liveSampleMs / 1000;
}

double WaveformViewport::liveWidth() const {
    return static_cast<double>(_state.liveSamples.size()) * livePixelsPerSample();
}

double WaveformViewport::barsWidth() const {
    return static_cast<double>(_state.storedSamples.size()) * pixelsPerSample() + liveWidth();
}

double WaveformViewport::contentWidth() const {
    return waveformContentWidth(barsWidth(), _size.width());
}

std::optional<double> WaveformViewport::peakReference() const {
    return _state.isCapturing() ? std::nullopt : _storedPeak;
}

double WaveformViewport::unshiftedXOf(std::chrono::microseconds position) const {
    return overlayXFromPositionMs({.pixelsPerSecond = _zoom}, wholeMilliseconds(position));
}

double WaveformViewport::contentXOf(std::chrono::microseconds position) const {
    return overlayXFromPositionMs(scale(), wholeMilliseconds(position));
}

QList<double> WaveformViewport::flagXsOf(const QList<TakeTermMark>& marks) const {
    return contentXsOf(marks, lastFlagMs());
}

qint64 WaveformViewport::lastFlagMs() const {
    const qint64 endMs = wholeMilliseconds(_state.totalDuration);
    // An empty take has no end to hold flags at, so the limit is lifted and they stand at their
    // own times.
    return endMs > 0 ? endMs : std::numeric_limits<qint64>::max();
}

double WaveformViewport::contentXFromViewX(double viewX) const {
    return viewX + _scroller->offset() - inset;
}

std::chrono::milliseconds WaveformViewport::positionAt(double contentX) const {
    const qint64 storedMs = wholeMilliseconds(_state.totalDuration);
    if (const WaveformScale current = scale(); current.insertPositionMs) {
        const OverlayPosition position = overlayPositionFromX(current, storedMs, contentX);
        // A point on the audio now being inserted has no place in the stored take yet, so it maps
        // to where the insert began.
        return std::chrono::milliseconds(position.space == WaveformOverlaySpace::liveTail
                                             ? *current.insertPositionMs
                                             : position.ms);
    }
    // Live samples lengthen the take here: 2000 ms stored with 10 live samples gives 3000 ms.
    const qint64 shownMs = storedMs + _state.liveSamples.size() * liveSampleMs;
    return std::chrono::milliseconds(waveformMsFromX(shownMs, contentX, _zoom));
}

} // namespace orvel
