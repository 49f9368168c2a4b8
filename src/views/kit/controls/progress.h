#pragma once

#include "views/kit/theme/colors.h"

#include <QAbstractAnimation>
#include <QWidget>
#include <chrono>
#include <optional>

namespace orvel {

/// The time of a spinner, which runs on Qt's animation timer like every other animation in the
/// window: it turns as smoothly as they do, holds still where they are held, and wakes nothing
/// while it is stopped. A start begins it again from nothing.
class SpinnerClock final : public QAbstractAnimation {
    Q_OBJECT

public:
    /// A span that holds a whole number of every cycle of the spinner and the progress bar's
    /// runner, after which each stands where it began.
    static constexpr std::chrono::milliseconds loop{119'000};

    SpinnerClock();

    void setRunning(bool running);
    [[nodiscard]] bool isRunning() const { return state() == Running; }
    /// How far into its loop it is.
    [[nodiscard]] std::chrono::milliseconds time() const {
        return std::chrono::milliseconds(currentLoopTime());
    }
    [[nodiscard]] int duration() const override { return int(loop.count()); }

signals:
    /// It moved on: what it drives is due to be painted again.
    void moved();

protected:
    void updateCurrentTime(int) override { emit moved(); }
};

/// Draws the turning arc of work without a known end, as it stands at `time` of its clock.
void drawSpinner(QPainter& painter, const QRectF& rect, const QColor& color, double thickness,
                 std::chrono::milliseconds time);

/// What a progress ring and bar share: a value from 0 to 1, or none for work without a known end.
class ProgressIndicator : public QWidget {
    Q_OBJECT

public:
    [[nodiscard]] std::optional<double> value() const { return _value; }
    void setValue(std::optional<double> value);
    void setColor(const QColor& color);

protected:
    ProgressIndicator(std::optional<double> value, const QColor& color);

    [[nodiscard]] const QColor& color() const { return _color; }
    [[nodiscard]] std::chrono::milliseconds spinnerTime() const { return _spinner.time(); }
    bool event(QEvent* event) override;

private:
    void runWhileNeeded(bool visible);

    std::optional<double> _value;
    QColor _color;
    SpinnerClock _spinner;
};

struct ProgressRingOptions {
    std::optional<double> value;
    int size = 40;
    double thickness = 4;
    QColor color = colors::primary;
    QColor track;
};

class ProgressRing : public ProgressIndicator {
    Q_OBJECT

public:
    using Options = ProgressRingOptions;

    explicit ProgressRing(const Options& options = {});

    [[nodiscard]] QSize sizeHint() const override { return minimumSize(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double _thickness;
    QColor _track;
};

struct ProgressBarOptions {
    std::optional<double> value;
    int height = 4;
    QColor color = colors::primary;
    QColor track = colors::secondaryContainer;
};

class ProgressBar : public ProgressIndicator {
    Q_OBJECT

public:
    using Options = ProgressBarOptions;

    explicit ProgressBar(const Options& options = {});

    [[nodiscard]] QSize sizeHint() const override { return {120, minimumHeight()}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _track;
};

/// The loading state of a screen or sheet: a ring in the middle of the room it has.
class OrvelLoadingIndicator : public QWidget {
    Q_OBJECT

public:
    OrvelLoadingIndicator();
};

} // namespace orvel
