/*
 * Turns wheel, key and pointer input on a waveform into scrolling and zooming, and into signals
 * for taps, holds, selections and dragged marks. One `_mode` describes the gesture under way:
 * pointerDown picks it from the number of pointers and what lies under the press, the hold timer
 * or enough travel changes it, and pointerUp sets it back to Idle and reports the outcome. View
 * pixels go through the viewport to become times. The marks and the selection are only read here;
 * changes to them go out as signals.
 */
#include "views/waveform/waveform_input.h"

#include "views/kit/input/pan_scroller.h"
#include "views/term_marks/term_mark_geometry.h"
#include "views/waveform/waveform_viewport.h"

#include <QWheelEvent>
#include <QWidget>

namespace orvel {

namespace {

using namespace std::chrono_literals;

constexpr auto holdDelay = 300ms;
constexpr auto shortestSelection = 100ms;
constexpr double pressSlopPx = 10;
constexpr double grabSlopPx = 6;
constexpr double grabRadiusPx = 20;
constexpr double badgeBandPx = 24;
constexpr double flagBandPx = 28;
constexpr double keyStepPx = 10;

} // namespace

WaveformInput::WaveformInput(QWidget* view, WaveformViewport& viewport)
    : PointerInput(*view), _view(view), _viewport(viewport) {
    _holdTimer.setSingleShot(true);
    _holdTimer.setTimerType(Qt::PreciseTimer);
    _holdTimer.setInterval(holdDelay);
    connect(&_holdTimer, &QTimer::timeout, this, &WaveformInput::hold);
    // Without this, Qt sends moves only while a button is down, and the cursor would not change on
    // hover.
    view->setMouseTracking(true);
}

std::optional<int> WaveformInput::draggedVerseMarker() const {
    return _mode == Mode::MarkerDrag ? std::optional(_grab.index) : std::nullopt;
}

std::optional<int> WaveformInput::draggedTermMark() const {
    return _mode == Mode::FlagDrag ? std::optional(_grab.index) : std::nullopt;
}

void WaveformInput::hover(QPointF position) {
    _view->setCursor(grabAt(position) ? Qt::SizeHorCursor : Qt::IBeamCursor);
}

bool WaveformInput::handleWheel(const QWheelEvent& event) {
    PanScroller& scroller = _viewport.scroller();
    const double delta = sidewaysWheelDelta(event);
    const bool isZoom = waveformPointerScrollIsZoom(event.modifiers());
    if (!waveformWheelClaimsScroll(isZoom, delta, scroller.maxOffset(), scroller.offset())) {
        return false;
    }
    if (!isZoom) {
        scroller.jumpTo(scroller.offset() + delta);
    } else if (delta != 0) {
        // The delta that would pan forward zooms out, and the opposite one zooms in, with the
        // pointer's x passed along.
        _viewport.setZoom(_viewport.zoom() * (delta > 0 ? zoomOutWheelFactor : zoomInWheelFactor),
                          event.position().x());
    }
    return true;
}

bool WaveformInput::handleKey(const QKeyEvent& event) {
    const WaveformTimelineState& state = _viewport.state();
    // The keys move the bound that they moved last, so that a selection grows and shrinks on
    // either side of where it began.
    auto first = state.cursor.value_or(0us);
    auto current = first;
    if (const auto& selection = state.selection) {
        // `first` becomes the bound that stays and `current` the one that moves. For a selection
        // from 2 s to 5 s with 2 s moved last, they are 5 s and 2 s. With no bound remembered, the
        // second one moves.
        const bool movesFirst = _keyedBound == selection->first;
        first = movesFirst ? selection->second : selection->first;
        current = movesFirst ? selection->first : selection->second;
    }
    // The step is in pixels, so a key press covers less time the further the view is zoomed in.
    const double x = _viewport.contentXOf(current);
    const QMap<int, double> targets{{Qt::Key_Left, x - keyStepPx},
                                    {Qt::Key_Right, x + keyStepPx},
                                    {Qt::Key_Home, 0},
                                    {Qt::Key_End, _viewport.contentWidth()}};
    if (!targets.contains(event.key()) || event.modifiers().testFlag(Qt::AltModifier) ||
        !hasAudio()) {
        return false;
    }
    const auto target = _viewport.positionAt(targets[event.key()]);
    // Sent before the tap or the selection, in the same order as in pointerUp.
    emit pressEnded();
    // If the moving bound lands on the fixed one, no selection is left, so the key acts as a plain
    // move of the cursor.
    if (event.modifiers().testFlag(Qt::ShiftModifier) && target != first) {
        _keyedBound = target;
        emit selectionDragged(first, target);
    } else {
        _keyedBound.reset();
        emit tapped(target);
    }
    _viewport.scrollToPosition(target);
    return true;
}

// A third finger is ignored and leaves a pinch running. Any other press first ends the gesture
// before it, so a second finger during a mark's drag announces the drop and then starts a pinch.
void WaveformInput::pointerDown(QPointF position, bool isMouse) {
    if (pointerCount() > 2) {
        return;
    }
    abandonGesture();
    // After a press, the next key with Shift starts from the selection's second bound again.
    _keyedBound.reset();
    _viewport.scroller().jumpTo(_viewport.scroller().offset());
    _downPosition = position;
    _isMouse = isMouse;
    if (pointerCount() == 2) {
        _mode = Mode::Pinch;
        _pinch = {.startDistance = pinchLine().length(),
                  .startZoom = _viewport.zoom(),
                  .focusX = pinchLine().center().x()};
    } else if (const auto grab = grabAt(position)) {
        // A grabbed mark starts no hold timer, so resting on it never turns into a hold.
        _mode = grab->mode;
        _grab = *grab;
        emit grabChanged();
    } else {
        _mode = Mode::Pressed;
        _holdTimer.start();
    }
}

void WaveformInput::pointerMove(QPointF position) {
    switch (_mode) {
    case Mode::Idle:
        break;
    case Mode::Pressed:
    case Mode::Held:
        leavePress(position);
        break;
    case Mode::Selecting:
        dragSelectionTo(position.x());
        break;
    case Mode::Panning:
        _viewport.scroller().dragTo(position.x());
        break;
    case Mode::MarkerDrag:
    case Mode::FlagDrag:
        dragGrabbedTo(position);
        break;
    case Mode::Pinch:
        // Worked out from the distance and zoom at the start of the pinch, not from the previous
        // move, so rounding does not add up. The focus also stays where the pinch began.
        _viewport.setZoom(waveformPinchPixelsPerSecond(_pinch.startDistance, _pinch.startZoom,
                                                       pinchLine().length(), _viewport.zoomFloor()),
                          _pinch.focusX);
        break;
    }
}

void WaveformInput::pointerUp(QPointF position) {
    _holdTimer.stop();
    // Idle before any signal goes out, so a receiver that asks for the dragged mark gets none.
    const Mode mode = std::exchange(_mode, Mode::Idle);
    // Lifting one finger ends a pinch, and the finger that remains does nothing until a new press.
    if (mode == Mode::Idle || mode == Mode::Pinch) {
        return;
    }
    if (mode == Mode::MarkerDrag || mode == Mode::FlagDrag) {
        // A copy, so the mark passed on stays valid even if a receiver replaces the state.
        const QList<TakeTermMark> marks = _viewport.state().termMarks;
        // A flag released without having been dragged counts as a tap on it. The index is checked
        // again because the list may have become shorter since the press.
        if (mode == Mode::FlagDrag && !_grab.moved && _grab.index < marks.size()) {
            emit termMarkOpened(marks[_grab.index]);
        }
        announceDrop(mode);
        return;
    }
    emit pressEnded();
    if (mode == Mode::Panning) {
        _viewport.scroller().endDrag();
    } else if (mode == Mode::Pressed) {
        // The tap lands where the pointer is released, not where it went down.
        if (hasAudio() && std::abs(position.x() - _downPosition.x()) < pressSlopPx) {
            emit tapped(positionAtViewX(position.x()));
        }
    } else if (mode == Mode::Held ||
               std::chrono::abs(_selectionEnd - _anchor) < shortestSelection) {
        // A selection under 100 ms counts as a hold at its start: dragging from 2.00 s to 2.05 s
        // emits a hold at 2.00 s.
        emit held(_anchor);
    }
}

void WaveformInput::abandonGesture() {
    _holdTimer.stop();
    // What was dragged stays where it is, so its list must be sorted all the same.
    announceDrop(std::exchange(_mode, Mode::Idle));
}

void WaveformInput::announceDrop(Mode mode) {
    if (mode == Mode::MarkerDrag) {
        emit verseMarkerDropped();
        emit grabChanged();
    } else if (mode == Mode::FlagDrag) {
        emit termMarkDropped();
        emit grabChanged();
    }
}

// Without audio the press stays Pressed, so a finger can still pan after the delay. The anchor is
// the place of the press, not where the pointer has drifted to within the slop.
void WaveformInput::hold() {
    if (hasAudio()) {
        _mode = Mode::Held;
        _anchor = positionAtViewX(_downPosition.x());
    }
}

void WaveformInput::leavePress(QPointF position) {
    const QPointF travel = position - _downPosition;
    if (std::abs(travel.x()) <= pressSlopPx && std::abs(travel.y()) <= pressSlopPx) {
        return;
    }
    _holdTimer.stop();
    // A mouse selects as soon as it leaves the slop, while a finger must have been held first and
    // otherwise pans.
    if (hasAudio() && (_mode == Mode::Held || _isMouse)) {
        // After a hold the anchor is already set; a mouse drag that did not wait takes it from the
        // press.
        if (std::exchange(_mode, Mode::Selecting) != Mode::Held) {
            _anchor = positionAtViewX(_downPosition.x());
        }
        dragSelectionTo(position.x());
    } else if (_isMouse) {
        _mode = Mode::Idle;
    } else {
        _mode = Mode::Panning;
        _viewport.scroller().beginDrag(position.x());
    }
}

void WaveformInput::dragSelectionTo(double viewX) {
    _selectionEnd = positionAtViewX(viewX);
    emit selectionDragged(_anchor, _selectionEnd);
}

void WaveformInput::dragGrabbedTo(QPointF position) {
    const WaveformTimelineState& state = _viewport.state();
    if (state.busy) {
        emit editRefused();
        return;
    }
    // Up to 6 px from the press the mark is not moved, which lets an unsteady tap on a flag still
    // open it.
    if (QLineF(_downPosition, position).length() <= grabSlopPx) {
        return;
    }
    _grab.moved = true;
    // The offset keeps the mark from jumping under the pointer: pressed at 105 on a mark at 100, a
    // move to 145 puts the mark at 140.
    const qint64 positionMs = positionAtViewX(position.x() - _grab.offset).count();
    if (_mode == Mode::FlagDrag && _grab.index < state.termMarks.size()) {
        emit termMarkDragged(_grab.index, positionMs);
    } else if (_mode == Mode::MarkerDrag && _grab.index < state.verseMarkers.size()) {
        emit verseMarkerDragged(_grab.index, positionMs);
    }
}

// Finds the mark that a press or a hover would take, within 20 px sideways. Nothing can be grabbed
// during a capture.
std::optional<WaveformInput::Grab> WaveformInput::grabAt(QPointF position) const {
    const WaveformTimelineState& state = _viewport.state();
    if (state.isCapturing()) {
        return std::nullopt;
    }
    const double x = _viewport.contentXFromViewX(position.x());
    const auto nearest = [x](Mode mode, const QList<double>& xs) -> std::optional<Grab> {
        if (const auto index = nearestTermMarkIndex(xs, grabRadiusPx, x)) {
            return Grab{.mode = mode, .index = *index, .offset = x - xs[*index]};
        }
        return std::nullopt;
    };
    // Flags are taken along the bottom 28 px and verse markers along the top 24 px. In a view 40
    // px high, y 20 lies in both: a flag in reach wins, and otherwise a marker is tried.
    if (position.y() >= _viewport.size().height() - flagBandPx) {
        // On a low timeline the two bands overlap.
        if (const auto flag = nearest(Mode::FlagDrag, _viewport.flagXsOf(state.termMarks))) {
            return flag;
        }
    }
    if (position.y() <= badgeBandPx) {
        return nearest(Mode::MarkerDrag, _viewport.contentXsOf(state.verseMarkers));
    }
    return std::nullopt;
}

std::chrono::milliseconds WaveformInput::positionAtViewX(double viewX) const {
    return _viewport.positionAt(_viewport.contentXFromViewX(viewX));
}

// A duration under 1 ms counts as no audio. That turns off taps, holds, selections and the keys,
// but not panning, zooming or grabbing.
bool WaveformInput::hasAudio() const {
    return _viewport.state().totalDuration >= 1ms;
}

} // namespace orvel
