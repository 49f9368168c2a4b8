#pragma once

#include "views/kit/controls/pressable.h"

#include <optional>

namespace orvel {

/// Holds a card at the end side of the list, like a sent message. Dragging the card further that
/// way uncovers a mark, and letting go beyond it runs the action.
class SwipeToRefine : public QWidget {
    Q_OBJECT

public:
    /// A swipe may begin on the card or on any button that it has by now.
    SwipeToRefine(QWidget* card, Callback onSwipe);

    void setSwipeEnabled(bool enabled) { _enabled = enabled; }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    /// As in a left-to-right interface.
    [[nodiscard]] QRect restingPlace() const;
    void place();
    void follow(QWidget& pressed, QPointF position);
    void release();
    /// Springs the card back without running the action.
    void abandon();

    QWidget* _card;
    Callback _onSwipe;
    bool _enabled = true;
    /// Where the press began and, once it is a swipe, where the pointer last was.
    std::optional<QPointF> _pointer;
    bool _swiping = false;
    bool _armed = false;
    Tween _offset{this, 0, [this] { place(); }};
};

} // namespace orvel
