#pragma once

#include "views/kit/theme/colors.h"

#include <QAbstractSlider>
#include <functional>

namespace orvel {

struct SliderOptions {
    int minimum = 0;
    int maximum = 100;
    int value = 0;
    QColor color = colors::primary;
    /// Thinner, as under a player.
    bool slim = false;
    QString tooltip;
    /// On changes by the user, not by `setValue`.
    std::function<void(int)> onChanged;
};

/// Picks a whole number from a range by mouse, finger or arrow keys. Few steps show as dots.
class Slider : public QAbstractSlider {
    Q_OBJECT

public:
    using Options = SliderOptions;

    explicit Slider(const Options& options = {});

    void setColor(const QColor& color);

    [[nodiscard]] QSize sizeHint() const override { return {200, 44}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    [[nodiscard]] QPointF pointOf(int value) const;

    QColor _color;
    bool _slim;
};

} // namespace orvel
