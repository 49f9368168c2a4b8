#pragma once

#include "views/kit/controls/pressable.h"

#include <optional>
#include <utility>

namespace orvel {

struct SpeedChipLook;

/// An outlined pill that shows a playback or speech rate. Its tooltip is up to its user, and a
/// screen reader names it by its tooltip and its rate.
class SpeedChip : public Pressable {
    Q_OBJECT

public:
    /// A compact chip draws a smaller pill, 30 high, in the same 44 target.
    enum class Size { regular, compact };

    explicit SpeedChip(const QColor& color, Callback onTap = {}, Size size = Size::regular);

    void setRate(double rate);
    void setAccent(const QColor& color);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] const SpeedChipLook& look() const;
    [[nodiscard]] QSize pillSize() const;
    void nameForListeners();

    QColor _color;
    Size _size;
    /// The width of the text last measured, since layouts ask for the size hint many times over.
    mutable std::optional<std::pair<QString, int>> _textWidth;
};

} // namespace orvel
