/*
 * Lays widgets out in runs that wrap at the given width. The wrapping is done in `runs()` alone;
 * the size hint, the height for a width and the final placement build on it, so measured and
 * placed runs agree. The hint and the height for the last width asked are kept until
 * `invalidate()` resets them.
 */
#include "views/kit/layout/flow_layout.h"

#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace orvel {

FlowLayout::FlowLayout(const FlowOptions& options) : _options(options) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    qDeleteAll(_items);
}

void FlowLayout::clear() {
    // The list is emptied before any widget is hidden, so a layout pass set off by the hiding
    // finds no half-deleted items. `deleteLater()` lets a child's own handler call this.
    for (QLayoutItem* item : std::exchange(_items, {})) {
        item->widget()->hide();
        item->widget()->deleteLater();
        delete item;
    }
    invalidate();
}

void FlowLayout::addItem(QLayoutItem* item) {
    _items.append(item);
    invalidate();
}

QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < count() ? _items.takeAt(index) : nullptr;
}

QList<FlowLayout::Run> FlowLayout::runs(int width) const {
    QList<Run> result;
    for (const QLayoutItem* item : _items) {
        if (item->isEmpty()) {
            continue;
        }
        const int childWidth = std::min(item->sizeHint().width(), width);
        const QSize size(childWidth, naturalHeight(*item->widget(), childWidth));
        if (result.isEmpty() ||
            result.back().size.width() + _options.spacing + childWidth > width) {
            // Starting at minus one spacing cancels the spacing added with the first child: with
            // spacing 8, widths 50 and 30 give -8 + 8 + 50 = 50, then 50 + 8 + 30 = 88.
            result.append({.size = {-_options.spacing, 0}});
        }
        Run& run = result.back();
        run.children.append({item->widget(), size});
        run.size = {run.size.width() + _options.spacing + childWidth,
                    std::max(run.size.height(), size.height())};
    }
    return result;
}

QSize FlowLayout::sizeHint() const {
    if (!_sizeHint.isValid()) {
        _sizeHint = runs(QLAYOUTSIZE_MAX).value(0).size;
    }
    return _sizeHint;
}

QSize FlowLayout::minimumSize() const {
    QSize size(0, 0);
    // Children can wrap down to one per run, so the largest single minimum bounds the width, not
    // their sum.
    for (const QLayoutItem* item : _items) {
        size = size.expandedTo(item->minimumSize());
    }
    return size;
}

int FlowLayout::heightForWidth(int width) const {
    if (_lastHeightForWidth.width() != width || _lastHeightForWidth.height() < 0) {
        int height = -_options.runSpacing;
        for (const Run& run : runs(width)) {
            height += run.size.height() + _options.runSpacing;
        }
        // With no visible child the sum is still `-runSpacing`, which the clamp turns into 0.
        _lastHeightForWidth = {width, std::max(0, height)};
    }
    return _lastHeightForWidth.height();
}

void FlowLayout::invalidate() {
    _sizeHint = {};
    _lastHeightForWidth = {};
    QLayout::invalidate();
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    int y = rect.y();
    for (const Run& run : runs(rect.width())) {
        const int spare = rect.width() - run.size.width();
        int x = rect.x() + (_options.justify == Align::End
                                ? spare
                                : (_options.justify == Align::Center ? spare / 2 : 0));
        for (const auto& [widget, size] : run.children) {
            const QRect place({x, y + (run.size.height() - size.height()) / 2}, size);
            // `x` advances from the left; `visualRect()` mirrors the place within `rect` for
            // right-to-left, so `justify` follows the reading direction.
            widget->setGeometry(QStyle::visualRect(parentWidget()->layoutDirection(), rect, place));
            x += size.width() + _options.spacing;
        }
        y += run.size.height() + _options.runSpacing;
    }
}

FlowLayout* flow(const FlowOptions& options, std::initializer_list<QWidget*> children) {
    auto* layout = new FlowLayout(options);
    for (QWidget* child : children) {
        if (child) {
            layout->addWidget(child);
        }
    }
    return layout;
}

FlowLayout* flow(std::initializer_list<QWidget*> children) {
    return flow({}, children);
}

} // namespace orvel
