#pragma once

#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>

namespace orvel {

/// The buttons that float over a scrolling view and hide what lies below them while they show.
/// The view keeps the control or row that has the keyboard clear of them.
class FloatingCover {
public:
    /// The room kept between the keyboard's place and what floats below it, or the view's edge.
    static constexpr int focusMargin = 16;

    void add(const QWidget& floating);

    /// How far down `viewport` must scroll for `shown`, a part of it, to stand clear of what
    /// floats over it: 0 when nothing covers it, and never so far that the top of `shown` leaves
    /// the view.
    [[nodiscard]] int liftFor(const QWidget& viewport, QRect shown) const;

private:
    QList<QPointer<const QWidget>> _floating;
};

} // namespace orvel
