#pragma once

#include <QObject>
#include <QPoint>
#include <QTimer>

class QMouseEvent;
class QWidget;

namespace orvel {

/// How far a pointer may wander before a press becomes a drag.
inline constexpr int pressSlop = 12;

/// Whether a mouse event stands for a finger.
[[nodiscard]] bool isFromTouch(const QMouseEvent& event);

/// Recognises a held mouse button or finger on a widget, which must accept the press. It only
/// watches: the widget still gets every event, and asks `hasFired()` before it takes a release
/// for a tap. Positions are the widget's.
class LongPressRecognizer : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultDelay{500};

    explicit LongPressRecognizer(QWidget* target, std::chrono::milliseconds delay = defaultDelay);

    /// True from the long press until the next press.
    [[nodiscard]] bool hasFired() const { return _fired; }
    /// Gives up the press in progress.
    void cancel() { _timer.stop(); }

signals:
    void longPressed(QPoint position);
    /// The pointer moved while still held after the long press.
    void dragged(QPoint position);
    /// The hold ended, or the widget was hidden during it.
    void released(QPoint position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTimer _timer;
    QPoint _position;
    QPoint _globalOrigin;
    bool _fired = false;
    bool _holding = false;
};

} // namespace orvel
