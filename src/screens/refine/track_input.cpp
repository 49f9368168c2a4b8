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
constexpr int mouseId = -1;

} // namespace

TrackInput::TrackInput(RefineTrack& track, RefinePlayer& player, RefineSelection& selection)
    : QObject(&track), _track(track), _player(player), _selection(selection) {
    _holdTimer.setSingleShot(true);
    _holdTimer.setInterval(LongPressRecognizer::defaultDelay);
    connect(&_holdTimer, &QTimer::timeout, this, [this] { setMode(Mode::Held); });
    track.setAttribute(Qt::WA_AcceptTouchEvents);
    track.setFocusPolicy(Qt::TabFocus);
    track.setCursor(Qt::PointingHandCursor);
    track.installEventFilter(this);
}

bool TrackInput::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        return handleMouse(static_cast<QMouseEvent&>(*event));
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        // Fingers resting on a touchpad are not on the track.
        if (const auto& touch = static_cast<QTouchEvent&>(*event);
            touch.deviceType() == QInputDevice::DeviceType::TouchScreen) {
            event->accept();
            handleTouch(touch);
            return true;
        }
        return false;
    case QEvent::TouchCancel:
    case QEvent::UngrabMouse:
    case QEvent::Hide:
        _pointers.clear();
        setMode(Mode::Idle);
        return false;
    case QEvent::Wheel:
        event->setAccepted(handleWheel(static_cast<QWheelEvent&>(*event)));
        return event->isAccepted();
    case QEvent::KeyPress:
        return handleKey(static_cast<QKeyEvent&>(*event));
    default:
        return false;
    }
}

bool TrackInput::handleMouse(const QMouseEvent& event) {
    if (event.type() == QEvent::MouseMove) {
        pointerMove(mouseId, event.position());
    } else if (event.button() != Qt::LeftButton) {
        return false;
    } else if (event.type() == QEvent::MouseButtonRelease) {
        pointerUp(mouseId, event.position());
    } else {
        pointerDown(mouseId, event.position(), !isFromTouch(event));
    }
    return true;
}

void TrackInput::handleTouch(const QTouchEvent& event) {
    for (const QEventPoint& point : event.points()) {
        if (point.state() == QEventPoint::Pressed) {
            pointerDown(point.id(), point.position(), false);
        } else if (point.state() == QEventPoint::Updated) {
            pointerMove(point.id(), point.position());
        } else if (point.state() == QEventPoint::Released) {
            pointerUp(point.id(), point.position());
        }
    }
}

bool TrackInput::handleWheel(const QWheelEvent& event) {
    PanScroller& scroller = _track.scroller();
    const double delta = sidewaysWheelDelta(event);
    const bool isZoom = waveformPointerScrollIsZoom(event.modifiers());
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
        const TakeRange range = _selection.range().value_or(TakeRange{playhead, playhead});
        _selection.dragRange(range.startMs, step(range.endMs));
        _selection.endRangeDrag();
    } else {
        _player.seekTo(step(playhead));
    }
    return true;
}

void TrackInput::pointerDown(int id, QPointF position, bool isMouse) {
    if (_player.durationMs() == 0) {
        return;
    }
    _pointers.insert(id, position);
    PanScroller& scroller = _track.scroller();
    scroller.jumpTo(scroller.offset());
    if (_pointers.size() == 1) {
        _downPosition = position;
        _downMs = _track.msAt(position.x());
        _isMouse = isMouse;
        setMode(Mode::Pressed);
        _holdTimer.start();
    } else {
        setMode(Mode::Pinch);
        _pinch = {.startDistance = pinchLine().length(),
                  .startZoom = _track.zoom(),
                  .focalX = pinchLine().center().x()};
    }
}

void TrackInput::pointerMove(int id, QPointF position) {
    if (!_pointers.contains(id)) {
        return;
    }
    _pointers.insert(id, position);
    if (_mode == Mode::Pressed || _mode == Mode::Held) {
        leavePress(position);
    }
    if (_mode == Mode::RangeDrag) {
        _selection.dragRange(_downMs, _track.msAt(position.x()));
    } else if (_mode == Mode::Panning) {
        _track.scroller().dragTo(position.x());
    } else if (_mode == Mode::Pinch) {
        _track.applyZoom(waveformPinchPixelsPerSecond(_pinch.startDistance, _pinch.startZoom,
                                                      pinchLine().length(), _track.zoomFloor()),
                         _pinch.focalX);
    }
}

void TrackInput::pointerUp(int id, QPointF position) {
    _pointers.remove(id);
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

void TrackInput::leavePress(QPointF position) {
    const QPointF travel = position - _downPosition;
    if (std::abs(travel.x()) >= (_isMouse ? mouseDragPx : fingerDragPx)) {
        setMode(_isMouse || _mode == Mode::Held ? Mode::RangeDrag : Mode::Panning);
    } else if (_mode == Mode::Pressed && std::abs(travel.y()) >= fingerDragPx && !_isMouse) {
        setMode(Mode::Idle);
    }
    if (_mode == Mode::Panning) {
        _track.scroller().beginDrag(position.x());
    }
}

void TrackInput::tap(QPointF position) {
    const bool isInLane = position.y() >= RefineTrack::stripHeight;
    if (!isInLane || !_track.flags().tapAt(position.x())) {
        _player.tapTrack(position.x() + _track.scroller().offset(), _track.zoom());
    }
}

void TrackInput::setMode(Mode mode) {
    _holdTimer.stop();
    _track.setFollowsPlayhead(mode == Mode::Idle);
    if (std::exchange(_mode, mode) == Mode::RangeDrag) {
        _selection.endRangeDrag();
    }
}

QLineF TrackInput::pinchLine() const {
    return {_pointers.first(), *std::next(_pointers.begin())};
}

} // namespace orvel
