#include "views/kit/lists/paged_column.h"

#include "views/kit/input/focus_order.h"

#include <QApplication>

#include <algorithm>
#include <utility>

namespace orvel {

PagedColumn::PagedColumn(const FlexOptions& options)
    : _options{.spacing = options.spacing}, _column(column(options, {})) {
    setLayout(_column);
}

QWidget* PagedColumn::rowFor(const QString& key) const {
    const KeyedColumn* page = _pages.value(_pageOfKey.value(key, -1));
    return page ? page->rowFor(key) : nullptr;
}

QStringList PagedColumn::keys() const {
    QStringList all;
    for (const KeyedColumn* page : _pages) {
        all += page->keys();
    }
    return all;
}

QHash<QString, QWidget*> PagedColumn::releaseMoving(const QHash<QString, qsizetype>& pageOfKey) {
    QHash<QString, QWidget*> moving;
    for (qsizetype index = 0; index < _pages.size(); ++index) {
        KeyedColumn& page = *_pages.at(index);
        for (const QString& key : page.keys()) {
            const qsizetype target = pageOfKey.value(key, index);
            if (target == index) {
                continue;
            }
            QWidget* row = page.release(key);
            // Taken in by another page, it would hand the keyboard on as it leaves this one.
            if (QWidget* focused = QApplication::focusWidget();
                focused && (row == focused || row->isAncestorOf(focused))) {
                _moveFocused = focused;
                focused->clearFocus();
            }
            moving.insert(key, row);
        }
    }
    return moving;
}

KeyedColumn& PagedColumn::page(qsizetype index) {
    if (index == _pages.size()) {
        auto* made = new KeyedColumn(_options);
        _column->add(made);
        _pages.append(made);
    }
    return *_pages.at(index);
}

void PagedColumn::dropPagesFrom(qsizetype count) {
    if (_pages.size() <= count) {
        return;
    }
    const QList<KeyedColumn*> dropped = _pages.sliced(count);
    _pages.resize(count);
    // The last row left takes the keyboard, as the row before a row that goes; at once, rather
    // than by way of the pages that go after it.
    const QWidget* focused = QApplication::focusWidget();
    const bool heldFocus = std::ranges::any_of(
        dropped, [focused](const KeyedColumn* page) { return page->isAncestorOf(focused); });
    if (heldFocus && !_pages.isEmpty()) {
        QWidget& row = *_pages.last()->rowFor(_pages.last()->keys().constLast());
        QWidget* stop = row.focusPolicy() & Qt::TabFocus ? &row : focusStops(row).value(0);
        if (stop) {
            focusStop(*stop, Qt::OtherFocusReason);
        }
    }
    for (KeyedColumn* page : dropped) {
        _column->removeWidget(page);
        page->hide();
        page->deleteLater();
    }
}

void PagedColumn::giveBackFocus() {
    if (!_moveFocused) {
        return;
    }
    // A row shows on its new page once the event loop turns; unless something else has taken the
    // keyboard by then.
    QMetaObject::invokeMethod(
        this,
        [this] {
            QWidget* focused = std::exchange(_moveFocused, nullptr);
            if (focused && focused->isVisible() && !QApplication::focusWidget()) {
                focusStop(*focused, Qt::OtherFocusReason);
            }
        },
        Qt::QueuedConnection);
}

void PagedColumn::discard(const QHash<QString, QWidget*>& rows) {
    for (QWidget* row : rows) {
        row->hide();
        row->deleteLater();
    }
}

} // namespace orvel
