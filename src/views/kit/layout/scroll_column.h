#pragma once

#include "views/kit/layout/flex_layout.h"
#include "views/kit/layout/floating_cover.h"
#include "views/kit/layout/thin_scroll_bar.h"
#include "views/kit/theme/motion.h"

#include <QScrollArea>

namespace orvel {

/// A column that scrolls when it is too tall. It asks for the height of its content, so a sheet
/// hugs it, and takes the room left in its own column.
class ScrollColumn : public QScrollArea {
    Q_OBJECT

public:
    explicit ScrollColumn(const FlexOptions& options = {}, FlexItems children = {});

    [[nodiscard]] FlexLayout& content() const { return *_content; }
    [[nodiscard]] ThinScrollBar& scrollBar() const { return *_scrollBar; }

    /// Scrolls `child` into view by the shortest way or, with `alignment`, to that place: 0 is the
    /// top and 1 the bottom. With `part`, in the child's coordinates, only that part of it.
    void reveal(const QWidget& child, std::optional<double> alignment = {},
                std::chrono::milliseconds duration = motion::entrance,
                std::optional<QRect> part = {});
    void scrollTo(int offset, std::chrono::milliseconds duration = motion::entrance);
    /// Brings `control`, which has the keyboard, into view at once, clear of what floats over the
    /// column. The first control brings the top along, and the last the end, where they fit.
    void revealFocus(QWidget& control);
    /// Counts `floating`, a button that floats over the column, as a part of it that hides what
    /// lies below: the control that has the keyboard is kept clear of it while it shows.
    void floatBeneath(const QWidget& floating);
    void scrollToEnd(std::chrono::milliseconds duration = motion::entrance);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return {0, 0}; }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void fitContent();
    void followPointer();
    void revealEnds(const QWidget& control);

    FlexLayout* _content;
    ThinScrollBar* _scrollBar;
    Tween _offset;
    FloatingCover _cover;
};

/// Carries out the layout changes that are waiting, for code that must read geometry at once.
void settleLayouts();

} // namespace orvel
