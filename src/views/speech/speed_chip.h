#pragma once

#include "views/kit/controls/pressable.h"

namespace orvel {

/// An outlined pill that shows a playback or speech rate. Its tooltip is up to its user.
class SpeedChip : public Pressable {
    Q_OBJECT

public:
    explicit SpeedChip(const QColor& color, Callback onTap = {});

    void setRate(double rate);
    void setAccent(const QColor& color);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _color;
};

} // namespace orvel
