/*
 * Sums the scrolling that brings a rectangle clear of the visible widgets over it, testing each
 * one against the rectangle as already moved.
 */
#include "views/kit/layout/floating_cover.h"

#include <algorithm>

namespace orvel {

void FloatingCover::add(const QWidget& floating) {
    _floating.append(&floating);
}

int FloatingCover::liftFor(const QWidget& viewport, QRect shown) const {
    int total = 0;
    for (const QWidget* floating : _floating) {
        if (!floating || !floating->isVisible()) {
            continue;
        }
        const QRect covered(viewport.mapFromGlobal(floating->mapToGlobal(QPoint())),
                            floating->size());
        if (!covered.intersects(shown)) {
            continue;
        }
        // With `shown` from 300 to 339 and a cover starting at 320, this is min(35, 284) = 35.
        const int lift =
            std::min(shown.bottom() + focusMargin - covered.top(), shown.top() - focusMargin);
        if (lift > 0) {
            total += lift;
            shown.translate(0, -lift);
        }
    }
    return total;
}

} // namespace orvel
