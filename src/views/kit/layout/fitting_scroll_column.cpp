/*
 * Eases the column's maximum height to that of its content, capped at the limit, when the inner
 * widget asks for a layout or the width changes. With a limit of 0 neither the filter nor the
 * tween comes into play.
 */
#include "views/kit/layout/fitting_scroll_column.h"

#include <QEvent>
#include <QResizeEvent>

#include <cmath>

namespace orvel {

FittingScrollColumn::FittingScrollColumn(Options options)
    : _options(options), _height(this, options.limit, [this] {
          setMaximumHeight(int(std::lround(_height.value())));
      }) {
    if (_options.limit > 0) {
        setMaximumHeight(_options.limit);
        widget()->installEventFilter(this);
    }
}

void FittingScrollColumn::close() {
    if (_options.limit > 0) {
        _target.reset();
        _height.jumpTo(0);
        setMaximumHeight(0);
    }
}

void FittingScrollColumn::fit() {
    if (_options.limit <= 0 || isHidden()) {
        return;
    }
    const int height = std::min(heightForWidth(width()), _options.limit);
    // An empty `_target`, as after close(), differs from any height, so the next fit animates; the
    // same height again leaves a running tween alone.
    if (std::exchange(_target, height) != height) {
        _height.animateTo(height, _options.duration);
    }
}

bool FittingScrollColumn::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget() && event->type() == QEvent::LayoutRequest) {
        fit();
    }
    return ScrollColumn::eventFilter(watched, event);
}

void FittingScrollColumn::resizeEvent(QResizeEvent* event) {
    ScrollColumn::resizeEvent(event);
    if (event->size().width() != event->oldSize().width()) {
        fit();
    }
}

} // namespace orvel
