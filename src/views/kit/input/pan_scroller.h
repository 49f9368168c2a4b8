#pragma once

#include "views/kit/theme/motion.h"

#include <QElapsedTimer>
#include <QObject>

class QWheelEvent;

namespace orvel {

/// How far a turn of the wheel, or a swipe on a touchpad, moves a sideways track towards its end.
[[nodiscard]] double sidewaysWheelDelta(const QWheelEvent& event);

/// The sideways scroll position of a track that paints itself and may be far wider than any
/// widget. It stays on whole pixels, never overshoots, and coasts on after a flick.
class PanScroller : public QObject {
    Q_OBJECT

public:
    explicit PanScroller(QWidget* track);

    [[nodiscard]] double offset() const { return _offset; }
    [[nodiscard]] double maxOffset() const { return _maxOffset; }
    void setMaxOffset(double maxOffset);
    /// Also ends the coasting.
    void jumpTo(double offset);
    /// Scrolls by the shortest way until `x` of the track is well inside a view of this width.
    void reveal(double x, double viewWidth);

    /// These take the pointer's x in the widget.
    void beginDrag(double x);
    void dragTo(double x);
    void endDrag();

signals:
    void scrolled();

private:
    void moveTo(double offset);

    double _offset = 0;
    double _maxOffset = 0;
    double _grabbedX = 0;
    double _lastX = 0;
    double _pixelsPerMs = 0;
    QElapsedTimer _sinceMove;
    Tween _coast;
};

} // namespace orvel
