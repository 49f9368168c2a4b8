/*
 * Draws progress as a ring or a bar, filled up to a known value or, without one, moving endlessly.
 * A shared base holds the optional value and the colour, and runs the clock only while the widget
 * is shown and has no value. Each move of the clock asks for a repaint, and the paint methods
 * derive the whole picture from the clock's time, keeping no animation state of their own. The
 * same value reaches screen readers as whole hundredths.
 */
#include "views/kit/controls/progress.h"

#include "views/kit/controls/accessibility.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/theme/painting.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace orvel {

namespace {

using namespace std::chrono_literals;

constexpr auto turnCycle = 1000ms;
/// The arc grows and shrinks again.
constexpr auto breathCycle = 1700ms;
/// The bar's runner crosses it.
constexpr auto runCycle = 1400ms;

// The clock may only start over when all three cycles end together, or the picture would jump.
// Their least common multiple is 119000 ms: 119 turns, 70 breaths and 85 runs.
static_assert(SpinnerClock::loop.count() ==
              std::lcm(std::lcm(turnCycle.count(), breathCycle.count()), runCycle.count()));

/// How far through its cycle an endless animation is at `time`, from 0 to 1.
double phaseOf(std::chrono::milliseconds time, std::chrono::milliseconds cycle) {
    // The conversion to double comes before the division, which in whole milliseconds would give
    // 0. At 1250 ms, a cycle of 1000 ms is at 0.25.
    return std::chrono::duration<double>(time % cycle) / cycle;
}

// Angles are in turns, clockwise from the top.
void drawArc(QPainter& painter, const QRectF& rect, const QColor& color, double thickness,
             double start, double length) {
    constexpr double sixteenthsPerTurn = 360 * 16;
    // The pen straddles its path, so half its width is taken off each side to keep the stroke
    // within `rect`.
    const double inset = thickness / 2;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, thickness, Qt::SolidLine, Qt::RoundCap));
    // Qt counts sixteenths of a degree counterclockwise from three o'clock, hence the quarter turn
    // and the flipped signs: a start of 0 becomes 1440, the top, and a length of 0.25 becomes
    // -1440.
    painter.drawArc(rect.adjusted(inset, inset, -inset, -inset),
                    qRound((0.25 - start) * sixteenthsPerTurn),
                    qRound(-length * sixteenthsPerTurn));
}

/// How far a reader hears that the work has gone, in hundredths.
constexpr int wholeWork = 100;

int hundredthsOf(std::optional<double> value) {
    return value ? qRound(std::clamp(*value, 0.0, 1.0) * wholeWork) : 0;
}

/// A ring or bar is a progress bar to a reader, which says how far the work has gone; work without
/// a known end is busy, and has no value.
class ProgressAccessibility final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ProgressAccessibility(ProgressIndicator* indicator)
        : QAccessibleWidget(indicator, QAccessible::ProgressBar) {}

    [[nodiscard]] void* interface_cast(QAccessible::InterfaceType type) override {
        // The caller gets a bare `void*`, so the cast must first pick the right one of the two
        // bases.
        return type == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface*>(this)
                                                   : QAccessibleWidget::interface_cast(type);
    }

    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.busy = !indicator().value();
        return state;
    }

    [[nodiscard]] QVariant currentValue() const override {
        return hundredthsOf(indicator().value());
    }
    void setCurrentValue(const QVariant&) override {}
    [[nodiscard]] QVariant maximumValue() const override {
        // Without a value the range is empty, 0 to 0, so that the 0 given as current value does
        // not read as a share of the work.
        return indicator().value() ? wholeWork : 0;
    }
    [[nodiscard]] QVariant minimumValue() const override { return 0; }
    [[nodiscard]] QVariant minimumStepSize() const override { return 0; }

private:
    [[nodiscard]] const ProgressIndicator& indicator() const {
        return *static_cast<const ProgressIndicator*>(widget());
    }
};

} // namespace

SpinnerClock::SpinnerClock() {
    setLoopCount(-1);
}

void SpinnerClock::setRunning(bool running) {
    if (!running) {
        stop();
    } else if (!isRunning()) {
        start();
    }
}

void drawSpinner(QPainter& painter, const QRectF& rect, const QColor& color, double thickness,
                 std::chrono::milliseconds time) {
    // The length swings between 0.12 and 0.72 of a turn. Taking half of it off the start keeps the
    // arc's middle turning evenly while both ends breathe.
    const double length = 0.42 + 0.3 * std::sin(2 * std::numbers::pi * phaseOf(time, breathCycle));
    drawArc(painter, rect, color, thickness, phaseOf(time, turnCycle) - length / 2, length);
}

ProgressIndicator::ProgressIndicator(std::optional<double> value, const QColor& color)
    : _value(value), _color(color) {
    installAccessibleFactory(accessibleAs<ProgressIndicator, ProgressAccessibility>);
    connect(&_spinner, &SpinnerClock::moved, this, qOverload<>(&QWidget::update));
}

void ProgressIndicator::setValue(std::optional<double> value) {
    // Steps within one hundredth, as from 0.421 to 0.424, are not announced. The second test
    // catches a change between no value and 0, which are both 0 in hundredths.
    const bool changed = hundredthsOf(value) != hundredthsOf(_value) || !value != !_value;
    _value = value;
    if (changed) {
        QAccessibleValueChangeEvent event(this, hundredthsOf(value));
        QAccessible::updateAccessibility(&event);
    }
    // Comes after `_value` is stored, which decides whether the clock is needed.
    runWhileNeeded(isVisible());
    update();
}

void ProgressIndicator::setColor(const QColor& color) {
    _color = color;
    update();
}

bool ProgressIndicator::event(QEvent* event) {
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
        runWhileNeeded(event->type() == QEvent::Show);
    }
    return QWidget::event(event);
}

void ProgressIndicator::runWhileNeeded(bool visible) {
    _spinner.setRunning(visible && !_value);
}

ProgressRing::ProgressRing(const Options& options)
    : ProgressIndicator(options.value, options.color),
      _thickness(std::min(options.thickness, std::max(2.0, options.size / 8.0))),
      _track(options.track) {
    setFixedSize(options.size, options.size);
}

void ProgressRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (_track.isValid()) {
        drawArc(painter, rect(), _track, _thickness, 0, 1);
    }
    if (!value()) {
        drawSpinner(painter, rect(), color(), _thickness, spinnerTime());
    } else if (*value() > 0) {
        drawArc(painter, rect(), color(), _thickness, 0, std::min(*value(), 1.0));
    }
}

ProgressBar::ProgressBar(const Options& options)
    : ProgressIndicator(options.value, options.color), _track(options.track) {
    setFixedHeight(options.height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ProgressBar::paintEvent(QPaintEvent*) {
    constexpr double runnerLength = 0.4;
    // The runner's head goes on to 1.4 so that its tail leaves the bar too. Halfway through a
    // cycle, at a width of 200, the head is at 0.7 and the runner covers 60 to 140.
    const double head = value().value_or(phaseOf(spinnerTime(), runCycle) * (1 + runnerLength));
    const int start = value() ? 0 : qRound(width() * std::max(0.0, head - runnerLength));
    const int end = head > 0 ? qRound(width() * std::min(head, 1.0)) : 0;
    QPainter painter(this);
    drawBox(painter, rect(), {.color = _track, .radius = fullyRound});
    drawBox(painter,
            QStyle::visualRect(layoutDirection(), rect(), {start, 0, end - start, height()}),
            {.color = color(), .radius = fullyRound});
}

OrvelLoadingIndicator::OrvelLoadingIndicator() {
    setLayout(centered(padded(24, new ProgressRing)));
}

} // namespace orvel
