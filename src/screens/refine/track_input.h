#pragma once

#include <QLineF>
#include <QMap>
#include <QTimer>

class QKeyEvent;
class QMouseEvent;
class QTouchEvent;
class QWheelEvent;

namespace orvel {

class RefinePlayer;
class RefineSelection;
class RefineTrack;

/// Reads the mouse, fingers, wheel and keys on a `RefineTrack`, which owns it. A mouse drag selects
/// a range; a finger scrolls, unless it was held first.
class TrackInput : public QObject {
    Q_OBJECT

public:
    TrackInput(RefineTrack& track, RefinePlayer& player, RefineSelection& selection);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Mode { Idle, Pressed, Held, RangeDrag, Panning, Pinch };

    struct Pinch {
        double startDistance = 0;
        double startZoom = 0;
        double focalX = 0;
    };

    bool handleMouse(const QMouseEvent& event);
    void handleTouch(const QTouchEvent& event);
    bool handleWheel(const QWheelEvent& event);
    bool handleKey(const QKeyEvent& event);

    void pointerDown(int id, QPointF position, bool isMouse);
    void pointerMove(int id, QPointF position);
    void pointerUp(int id, QPointF position);
    void leavePress(QPointF position);
    void tap(QPointF position);
    void setMode(Mode mode);
    [[nodiscard]] QLineF pinchLine() const;

    RefineTrack& _track;
    RefinePlayer& _player;
    RefineSelection& _selection;
    Mode _mode = Mode::Idle;
    QMap<int, QPointF> _pointers;
    QPointF _downPosition;
    qint64 _downMs = 0;
    bool _isMouse = false;
    QTimer _holdTimer;
    Pinch _pinch;
};

} // namespace orvel
