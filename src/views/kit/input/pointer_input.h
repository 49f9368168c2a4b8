#pragma once

#include <QLineF>
#include <QMap>
#include <QObject>

class QKeyEvent;
class QMouseEvent;
class QTouchEvent;
class QWheelEvent;

namespace orvel {

/// The base of a widget's gesture reader. It makes the left mouse button and the fingers on a touch
/// screen one set of pointers, and hands on the wheel and the keys. The widget owns it, and
/// positions are the widget's.
class PointerInput : public QObject {
protected:
    explicit PointerInput(QWidget& view);

    bool eventFilter(QObject* watched, QEvent* event) override;

    [[nodiscard]] qsizetype pointerCount() const { return _pointers.size(); }
    /// Between the first two pointers, which must be down.
    [[nodiscard]] QLineF pinchLine() const;

private:
    /// The new pointer is counted already.
    virtual void pointerDown(QPointF position, bool isMouse) = 0;
    virtual void pointerMove(QPointF position) = 0;
    virtual void pointerUp(QPointF position) = 0;
    /// The mouse moved with its button up.
    virtual void hover(QPointF /*position*/) {}
    /// The pointers are gone without having been lifted.
    virtual void abandonGesture() = 0;
    /// False leaves the event to the widgets around.
    virtual bool handleWheel(const QWheelEvent& event) = 0;
    virtual bool handleKey(const QKeyEvent& event) = 0;

    bool handleMouse(const QMouseEvent& event);
    void handleTouch(const QTouchEvent& event);
    void press(int id, QPointF position, bool isMouse);
    bool moveIfDown(int id, QPointF position);
    void release(int id, QPointF position);

    QWidget& _view;
    QMap<int, QPointF> _pointers;
};

} // namespace orvel
