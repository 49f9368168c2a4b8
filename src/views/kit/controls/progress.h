#pragma once

#include "views/kit/theme/colors.h"

#include <QBasicTimer>
#include <QWidget>
#include <optional>

namespace orvel {

/// Draws the turning arc of work without a known end, as it stands at this moment.
void drawSpinner(QPainter& painter, const QRectF& rect, const QColor& color, double thickness);

/// What a progress ring and bar share: a value from 0 to 1, or none for work without a known end.
class ProgressIndicator : public QWidget {
    Q_OBJECT

public:
    [[nodiscard]] std::optional<double> value() const { return _value; }
    void setValue(std::optional<double> value);
    void setColor(const QColor& color);

protected:
    ProgressIndicator(std::optional<double> value, const QColor& color)
        : _value(value), _color(color) {}

    [[nodiscard]] const QColor& color() const { return _color; }
    bool event(QEvent* event) override;

private:
    void runWhileNeeded(bool visible);

    std::optional<double> _value;
    QColor _color;
    QBasicTimer _frames;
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

/// The time between two frames of an endless animation.
inline constexpr int frameIntervalMs = 25;

} // namespace orvel
