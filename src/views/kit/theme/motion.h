#pragma once

#include <QObject>
#include <chrono>
#include <functional>

class QVariantAnimation;
class QWidget;

namespace orvel {

namespace motion {
inline constexpr std::chrono::milliseconds quick{150};
inline constexpr std::chrono::milliseconds standard{200};
inline constexpr std::chrono::milliseconds entrance{240};
} // namespace motion

/// With motion off, every `Tween` in `window` jumps straight to its target.
void setMotionEnabled(QWidget& window, bool enabled);
[[nodiscard]] bool isMotionEnabled(const QWidget& widget);

/// A number that eases towards its target and repaints its widget on the way. It jumps while the
/// widget is hidden.
class Tween {
public:
    /// `onStep` replaces the repaint.
    explicit Tween(QWidget* widget, double value = 0, std::function<void()> onStep = {});
    ~Tween();
    Q_DISABLE_COPY_MOVE(Tween)

    [[nodiscard]] double value() const { return _value; }
    [[nodiscard]] double target() const { return _target; }

    void animateTo(double target, std::chrono::milliseconds duration = motion::standard);
    void jumpTo(double target);

private:
    void step(double value);

    QWidget* _widget;
    double _value;
    double _target;
    std::function<void()> _onStep;
    std::unique_ptr<QVariantAnimation> _animation;
};

} // namespace orvel
