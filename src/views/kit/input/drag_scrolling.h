#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>

class QAbstractScrollArea;
class QMouseEvent;

namespace orvel {

enum class DragScroll {
    ByFinger,
    ByFingerOrMouse,
    /// For a control that is itself dragged: no drag that starts on it scrolls.
    Never,
};

void setDragScroll(QWidget& widget, DragScroll mode);

/// Turns the drags in one window into scrolling with momentum. The first movement decides the
/// axis, so a sideways drag on a track inside a list stays with the track. The widget that was
/// pressed gets `QEvent::UngrabMouse` when the drag is taken from it.
class DragScrolling {
public:
    explicit DragScrolling(QWidget& window) : _window(window) {}

    /// Takes the mouse events of the native window. True for one that must go no further.
    bool handle(const QMouseEvent& event);

private:
    [[nodiscard]] QList<QAbstractScrollArea*> areasAroundPressed(const QMouseEvent& event) const;
    bool press(const QMouseEvent& event);
    void begin(const QMouseEvent& event);

    QWidget& _window;
    QPointer<QWidget> _pressed;
    QPointer<QWidget> _viewport;
    QPointF _origin;
    qint64 _pressTime = 0;
};

} // namespace orvel
