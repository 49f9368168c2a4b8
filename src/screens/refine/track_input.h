#pragma once

#include "views/kit/input/pointer_input.h"

#include <QTimer>

namespace orvel {

class RefinePlayer;
class RefineSelection;
class RefineTrack;

/// Reads the mouse, fingers, wheel and keys on a `RefineTrack`, which owns it. A mouse drag selects
/// a range; a finger scrolls, unless it was held first.
class TrackInput : public PointerInput {
    Q_OBJECT

public:
    TrackInput(RefineTrack& track, RefinePlayer& player, RefineSelection& selection);

private:
    enum class Mode { Idle, Pressed, Held, RangeDrag, Panning, Pinch };

    struct Pinch {
        double startDistance = 0;
        double startZoom = 0;
        double focalX = 0;
    };

    void pointerDown(QPointF position, bool isMouse) override;
    void pointerMove(QPointF position) override;
    void pointerUp(QPointF position) override;
    void abandonGesture() override;
    bool handleWheel(const QWheelEvent& event) override;
    bool handleKey(const QKeyEvent& event) override;

    void leavePress(QPointF position);
    void tap(QPointF position);
    void setMode(Mode mode);

    RefineTrack& _track;
    RefinePlayer& _player;
    RefineSelection& _selection;
    Mode _mode = Mode::Idle;
    QPointF _downPosition;
    qint64 _downMs = 0;
    bool _isMouse = false;
    QTimer _holdTimer;
    Pinch _pinch;
};

} // namespace orvel
