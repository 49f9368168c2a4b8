/*
 * Keeps the sideways offset of a track and moves it by drags, jumps and flicks. Positions go
 * through the tween `_coast`, whose callback hands them to `moveTo`, where they are rounded and
 * clamped. A drag runs from `beginDrag` through `dragTo`, which also tracks the speed, to
 * `endDrag`, which may start the coasting.
 */
#include "views/kit/input/pan_scroller.h"

#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace orvel {

namespace {
constexpr std::chrono::milliseconds coastTime{750};
// The easing starts at three times its mean speed, which then matches that of the finger.
constexpr double coastReachMs = coastTime.count() / 3.0;
constexpr qint64 restAfterMs = 80;
constexpr qint64 shortestMoveMs = 4;
constexpr double fastestPixelsPerMs = 8;
constexpr double revealMargin = 32;
} // namespace

double sidewaysWheelDelta(const QWheelEvent& event) {
    // Most mice have only the vertical wheel.
    const QPoint turn = event.angleDelta();
    return -(std::abs(turn.x()) > std::abs(turn.y()) ? turn.x() : turn.y()) / 2.0;
}

PanScroller::PanScroller(QWidget* track)
    : QObject(track), _coast(track, 0, [this] { moveTo(_coast.value()); }) {}

void PanScroller::setMaxOffset(double maxOffset) {
    _maxOffset = std::max(0.0, std::ceil(maxOffset));
    moveTo(_offset);
}

void PanScroller::jumpTo(double offset) {
    _coast.jumpTo(offset);
}

void PanScroller::reveal(double x, double viewWidth) {
    // With an offset of 0 and a view of 300, x = 500 scrolls to 232, which leaves the margin of 32
    // at the right edge.
    jumpTo(std::min(x - revealMargin, std::max(_offset, x + revealMargin - viewWidth)));
}

void PanScroller::beginDrag(double x) {
    jumpTo(_offset);
    _grabbedX = _offset + x;
    _lastX = x;
    _pixelsPerMs = 0;
    _sinceMove.start();
}

void PanScroller::dragTo(double x) {
    // The floor keeps two moves within one millisecond from dividing by zero.
    const auto elapsedMs = static_cast<double>(std::max(shortestMoveMs, _sinceMove.restart()));
    const double speed = (std::exchange(_lastX, x) - x) / elapsedMs;
    // Averaging with the last speed evens out jitter: from rest, moves at 2 pixels per ms give 1,
    // then 1.5.
    _pixelsPerMs = std::clamp((_pixelsPerMs + speed) / 2, -fastestPixelsPerMs, fastestPixelsPerMs);
    jumpTo(_grabbedX - x);
}

void PanScroller::endDrag() {
    if (!_sinceMove.hasExpired(restAfterMs)) {
        // A drag past an end leaves the tween beyond it, so the coasting starts from the clamped
        // offset.
        jumpTo(_offset);
        _coast.animateTo(_offset + _pixelsPerMs * coastReachMs, coastTime);
    }
}

void PanScroller::moveTo(double offset) {
    const double allowed = std::clamp(std::round(offset), 0.0, _maxOffset);
    if (std::exchange(_offset, allowed) != allowed) {
        emit scrolled();
    }
}

} // namespace orvel
