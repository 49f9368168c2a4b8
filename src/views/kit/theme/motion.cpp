/*
 * Eases a number towards a target with an animation made on first need; each step stores the
 * number, then runs the callback or repaints the widget. The switch for motion lives on the window
 * and is read when `animateTo` is called.
 */
#include "views/kit/theme/motion.h"

#include <QVariantAnimation>
#include <QWidget>

namespace orvel {

namespace {
constexpr auto motionOffProperty = "motionOff";
}

void setMotionEnabled(QWidget& window, bool enabled) {
    // Stored inverted, so a window without the property has motion on.
    window.setProperty(motionOffProperty, !enabled);
}

bool isMotionEnabled(const QWidget& widget) {
    return widget.isVisible() && !widget.window()->property(motionOffProperty).toBool();
}

Tween::Tween(QWidget* widget, double value, std::function<void()> onStep)
    : _widget(widget), _value(value), _target(value), _onStep(std::move(onStep)) {}

Tween::~Tween() = default;

void Tween::animateTo(double target, std::chrono::milliseconds duration) {
    // Repeating the target of a running ease does not restart it.
    if (target == _target) {
        return;
    }
    if (duration.count() == 0 || !isMotionEnabled(*_widget)) {
        jumpTo(target);
        return;
    }
    if (!_animation) {
        _animation = std::make_unique<QVariantAnimation>();
        _animation->setEasingCurve(QEasingCurve::OutCubic);
        QObject::connect(_animation.get(), &QVariantAnimation::valueChanged, _widget,
                         [this](const QVariant& value) { step(value.toDouble()); });
    }
    _target = target;
    // Muted until return: new end values at the old time would send `step` a stray number.
    const QSignalBlocker quietWhileRewinding(_animation.get());
    _animation->stop();
    _animation->setDuration(static_cast<int>(duration.count()));
    // Turned back at 0.6, it eases from 0.6.
    _animation->setStartValue(_value);
    _animation->setEndValue(target);
    _animation->start();
}

void Tween::jumpTo(double target) {
    if (_animation) {
        _animation->stop();
    }
    _target = target;
    step(target);
}

void Tween::step(double value) {
    _value = value;
    if (_onStep) {
        _onStep();
    } else {
        _widget->update();
    }
}

} // namespace orvel
