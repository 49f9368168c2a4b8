/*
 * Brings a block into view inside the nearest scroll column around it when its trigger number
 * changes. The column is looked up at each scroll and not kept, so a block may be moved to another
 * one.
 */
#include "views/speech/auto_scroll_into_view.h"

#include "views/kit/layout/scroll_column.h"

namespace orvel {

ScrollColumn* scrollColumnAround(const QWidget& widget) {
    for (QWidget* around = widget.parentWidget(); around; around = around->parentWidget()) {
        if (auto* scroller = qobject_cast<ScrollColumn*>(around)) {
            return scroller;
        }
    }
    return nullptr;
}

AutoScrollIntoView::AutoScrollIntoView(QWidget* child, double alignment,
                                       std::function<QRect()> part)
    : QObject(child), _child(child), _alignment(alignment), _part(std::move(part)) {}

void AutoScrollIntoView::setTrigger(int trigger) {
    // The trigger starts out empty, so the first call scrolls whatever its number, 0 included.
    if (std::exchange(_trigger, trigger) != trigger) {
        // A block that was only just made is in no column yet.
        QMetaObject::invokeMethod(this, &AutoScrollIntoView::scroll, Qt::QueuedConnection);
    }
}

void AutoScrollIntoView::scroll() const {
    ScrollColumn* scroller = scrollColumnAround(*_child);
    if (!scroller || !_child->isVisible()) {
        return;
    }
    std::optional<QRect> part;
    if (_part && _child->height() > scroller->viewport()->height()) {
        // An invalid rectangle leaves `part` empty, and the block is then revealed as a whole.
        if (const QRect area = _part(); area.isValid()) {
            part = area;
        }
    }
    scroller->reveal(*_child, _alignment, sentenceScrollDuration, part);
}

} // namespace orvel
