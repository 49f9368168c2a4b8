/*
 * Turns wheel, keys, mouse and fingers on the track into seeking, scrolling, zooming and range
 * selection. A first pointer starts as a press, which then becomes a tap, a hold, a pan or a range
 * drag according to its travel, its kind and the hold timer; a further pointer makes it a pinch.
 * The changes of mode pass through setMode(), which keeps the timer, the range drag and the
 * track's following in agreement.
 */
#include "screens/refine/track_input.h"

#include "screens/refine/refine_track.h"
#include "services/refine/refine_player.h"
#include "services/refine/refine_selection.h"
#include "views/kit/input/long_press.h"
#include "views/kit/input/pan_scroller.h"
#include "views/term_marks/term_mark_row.h"

#include <QKeyEvent>

namespace orvel {

namespace {

constexpr double mouseDragPx = 4;
constexpr double fingerDragPx = 18;
constexpr qint64 keyStepMs = 1000;

} // namespace

TrackInput::TrackInput(RefineTrack& track, RefinePlayer& player, RefineSelection& selection)
    : PointerInput(track), _track(track), _player(player), _selection(selection) {
    _holdTimer.setSingleShot(true);
    _holdTimer.setInterval(LongPressRecognizer::defaultDelay);
    connect(&_holdTimer, &QTimer::timeout, this, [this] { setMode(Mode::Held); });
    track.setCursor(Qt::PointingHandCursor);
}

bool TrackInput::handleWheel(const QWheelEvent& event) {
    PanScroller& scroller = _track.scroller();
    const double delta = sidewaysWheelDelta(event);
    const bool isZoom = waveformPointerScrollIsZoom(event.modifiers());
    // Returning false leaves the wheel event unclaimed: there is no take to move along, or the
    // rules for this scroll decline it.
    if (_player.durationMs() == 0 ||
        !waveformWheelClaimsScroll(isZoom, delta, scroller.maxOffset(), scroller.offset())) {
        return false;
    }
    if (!isZoom) {
        scroller.jumpTo(scroller.offset() + delta);
    } else if (delta != 0) {
        _track.applyZoom(_track.zoom() * (delta > 0 ? zoomOutWheelFactor : zoomInWheelFactor),
                         event.position().x());
    }
    return true;
}

bool TrackInput::handleKey(const QKeyEvent& event) {
    // As on every other track of a take, Home and End go to its ends.
    if ((event.key() == Qt::Key_Home || event.key() == Qt::Key_End) &&
        (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        _player.seekTo(event.key() == Qt::Key_Home ? 0 : _player.durationMs());
        return true;
    }
    if ((event.key() != Qt::Key_Left && event.key() != Qt::Key_Right) ||
        event.modifiers().testFlag(Qt::AltModifier)) {
        return false;
    }
    const auto step = [this, &event](qint64 fromMs) {
        return std::clamp<qint64>(fromMs + (event.key() == Qt::Key_Left ? -keyStepMs : keyStepMs),
                                  0, _player.durationMs());
    };
    const qint64 playhead = _player.positionMs();
    if (event.modifiers().testFlag(Qt::ShiftModifier)) {
        // As a selection of text from the cursor, the range grows and shrinks at its end away from
        // the playhead, which stays where the keys began it.
        const TakeRange range = _selection.range().value_or(TakeRange{playhead, playhead});
        // The end at the playhead is the fixed one. With the playhead at 5000 and a range of 4000
        // to 5000, Shift and Left keep 5000 and move 4000 to 3000. With no range yet, both ends
        // start at the playhead and the end moves.
        const bool movesStart = range.endMs == playhead && range.startMs != playhead;
        _selection.dragRange(movesStart ? range.endMs : range.startMs,
                             step(movesStart ? range.startMs : range.endMs));
        _selection.endRangeDrag();
    } else {
        _player.seekTo(step(playhead));
    }
    return true;
}

void TrackInput::pointerDown(QPointF position, bool isMouse) {
    if (_player.durationMs() == 0) {
        return;
    }
    PanScroller& scroller = _track.scroller();
    scroller.jumpTo(scroller.offset());
    if (pointerCount() == 1) {
        _downPosition = position;
        _downMs = _track.msAt(position.x());
        _isMouse = isMouse;
        setMode(Mode::Pressed);
        // Started after setMode(), which stops the timer.
        _holdTimer.start();
    } else {
        setMode(Mode::Pinch);
        _pinch = {.startDistance = pinchLine().length(),
                  .startZoom = _track.zoom(),
                  .focalX = pinchLine().center().x()};
    }
}

void TrackInput::pointerMove(QPointF position) {
    if (_mode == Mode::Pressed || _mode == Mode::Held) {
        leavePress(position);
    }
    if (_mode == Mode::RangeDrag) {
        _selection.dragRange(_downMs, _track.msAt(position.x()));
    } else if (_mode == Mode::Panning) {
        _track.scroller().dragTo(position.x());
    } else if (_mode == Mode::Pinch) {
        // The zoom is worked out from the distance and zoom at the pinch's start, so small steps
        // don't add up to an error, and the focal point stays where it was then.
        _track.applyZoom(waveformPinchPixelsPerSecond(_pinch.startDistance, _pinch.startZoom,
                                                      pinchLine().length(), _track.zoomFloor()),
                         _pinch.focalX);
    }
}

void TrackInput::pointerUp(QPointF position) {
    // Read before the reset, since what the release means depends on the mode it ends.
    const Mode ended = _mode;
    // The finger that a pinch leaves behind does nothing more.
    setMode(Mode::Idle);
    if (ended == Mode::Pressed) {
        tap(position);
    } else if (ended == Mode::Held) {
        _player.holdTrack(_downMs);
    } else if (ended == Mode::Panning) {
        _track.scroller().endDrag();
    }
}

void TrackInput::abandonGesture() {
    setMode(Mode::Idle);
}

void TrackInput::leavePress(QPointF position) {
    const QPointF travel = position - _downPosition;
    // Sideways travel is tested first. A mouse selects a range from 4 px on; a finger needs 18 px,
    // and pans unless it was held first. A finger that instead moves 18 px up or down gives the
    // press up, so its release does nothing.
    if (std::abs(travel.x()) >= (_isMouse ? mouseDragPx : fingerDragPx)) {
        setMode(_isMouse || _mode == Mode::Held ? Mode::RangeDrag : Mode::Panning);
    } else if (_mode == Mode::Pressed && std::abs(travel.y()) >= fingerDragPx && !_isMouse) {
        setMode(Mode::Idle);
    }
    if (_mode == Mode::Panning) {
        // The pan begins where the finger is now, not where it went down, so the travel spent on
        // passing the threshold does not make the track jump.
        _track.scroller().beginDrag(position.x());
    }
}

void TrackInput::tap(QPointF position) {
    const bool isInLane = position.y() >= RefineTrack::stripHeight;
    // A tap in the lane goes to a flag if one takes it, and otherwise counts as a tap on the
    // track. The flags are given view x, the player track x.
    if (!isInLane || !_track.flags().tapAt(position.x())) {
        _player.tapTrack(position.x() + _track.scroller().offset(), _track.zoom());
    }
}

void TrackInput::setMode(Mode mode) {
    _holdTimer.stop();
    _track.setFollowsPlayhead(mode == Mode::Idle);
    // Leaving a range drag closes it whatever the next mode is, so an abandoned gesture or a
    // second finger ends it just as a release does.
    if (std::exchange(_mode, mode) == Mode::RangeDrag) {
        _selection.endRangeDrag();
    }
}

} // namespace orvel
