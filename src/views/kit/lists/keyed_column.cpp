#include "views/kit/lists/keyed_column.h"

#include "views/kit/input/drag_scrolling.h"
#include "views/kit/input/focus_order.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollArea>
#include <algorithm>

namespace orvel {

namespace {

template <typename T>
T* ancestorOf(const QWidget& widget) {
    for (QWidget* parent = widget.parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto* found = qobject_cast<T*>(parent)) {
            return found;
        }
    }
    return nullptr;
}

/// Where the keyboard goes in `row`: the row itself where Tab stops at it, else its first control.
QWidget* firstStopOf(QWidget& row) {
    if ((row.focusPolicy() & Qt::TabFocus) && row.isEnabled()) {
        return &row;
    }
    return focusStops(row).value(0);
}

} // namespace

KeyedColumn::KeyedColumn(const FlexOptions& options) : _column(column(options, {})) {
    setLayout(_column);
}

QStringList KeyedColumn::keys() const {
    QStringList result;
    for (const auto& entry : _rows) {
        result.append(entry.key);
    }
    return result;
}

QWidget* KeyedColumn::release(const QString& key) {
    QWidget* row = _rowsByKey.take(key);
    if (row != nullptr) {
        _rows.removeIf([row](const KeyedRow& entry) { return entry.row == row; });
        _column->removeWidget(row);
    }
    return row;
}

void KeyedColumn::arrange(qsizetype standing, QList<KeyedRow> after) {
    if (standing == _rows.size() && after.isEmpty()) {
        return;
    }
    // The rows that stay where they stand keep their place in the layout.
    while (_column->count() > standing) {
        delete _column->takeAt(_column->count() - 1);
    }
    QList<QWidget*> widgets;
    QSet<QWidget*> keptAfter;
    for (const KeyedRow& entry : after) {
        widgets.append(entry.row);
        keptAfter.insert(entry.row);
    }
    // Laid out once, however many rows there are.
    _column->addAll(widgets);
    if (standing < _rows.size()) {
        handOnFocus(standing, keptAfter);
    }
    for (qsizetype index = standing; index < _rows.size(); ++index) {
        if (const KeyedRow& entry = _rows[index]; !keptAfter.contains(entry.row)) {
            _rowsByKey.remove(entry.key);
            entry.row->hide();
            entry.row->deleteLater();
        }
    }
    _rows.resize(standing);
    for (KeyedRow& entry : after) {
        _rowsByKey.insert(entry.key, entry.row);
        _rows.append(std::move(entry));
    }
}

void KeyedColumn::handOnFocus(qsizetype standing, const QSet<QWidget*>& keptAfter) const {
    // A row that goes while it holds the focus hands it to the row that takes its place, or to
    // the one before it at the end, as a list does; else the keyboard would fall out of the list.
    const auto kept = [&](qsizetype index) {
        return index < standing || keptAfter.contains(_rows[index].row);
    };
    const QWidget* focused = QApplication::focusWidget();
    const int focusedAt = focused ? indexOfRowAround(*focused) : -1;
    if (focusedAt < 0 || kept(focusedAt)) {
        return;
    }
    QList<qsizetype> heirs;
    for (qsizetype index = focusedAt + 1; index < _rows.size(); ++index) {
        heirs.append(index);
    }
    for (qsizetype index = focusedAt - 1; index >= 0; --index) {
        heirs.append(index);
    }
    for (const qsizetype heir : heirs) {
        if (QWidget* stop = kept(heir) ? firstStopOf(*_rows[heir].row) : nullptr) {
            focusStop(*stop, Qt::OtherFocusReason);
            return;
        }
    }
}

int KeyedColumn::indexOfRowAround(const QWidget& inner) const {
    const auto found = std::ranges::find_if(
        _rows, [&inner](const KeyedRow& entry) { return entry.row->isAncestorOf(&inner); });
    return found == _rows.end() ? -1 : static_cast<int>(found - _rows.begin());
}

void KeyedColumn::moveRow(int from, int to) {
    // Only the row moves: those it passes keep their layout items and the size hints those hold.
    _rows.move(from, to);
    _column->move(from, to);
    _column->activate();
}

int KeyedColumn::dragRow(int index, int top) {
    QWidget* dragged = _rows[index].row;
    const auto middleOf = [this](int other) { return _rows[other].row->geometry().center().y(); };
    int target = index;
    while (target > 0 && top < middleOf(target - 1)) {
        --target;
    }
    while (target >= index && target + 1 < _rows.size() &&
           top + dragged->height() > middleOf(target + 1)) {
        ++target;
    }
    moveRow(index, target);
    dragged->move(dragged->x(), std::clamp(top, 0, std::max(0, height() - dragged->height())));
    dragged->raise();
    return target;
}

DragHandle::DragHandle(const QString& tooltip, Icon icon)
    : IconButton({.icon = icon, .tooltip = tooltip}) {
    setCursor(Qt::SizeVerCursor);
    setDragScroll(*this, DragScroll::Never);
}

void DragHandle::keyPressEvent(QKeyEvent* event) {
    auto* rows = ancestorOf<KeyedColumn>(*this);
    if (!rows || (event->key() != Qt::Key_Up && event->key() != Qt::Key_Down)) {
        IconButton::keyPressEvent(event);
        return;
    }
    const int from = rows->indexOfRowAround(*this);
    const int to = from + (event->key() == Qt::Key_Up ? -1 : 1);
    if (from >= 0 && to >= 0 && to < rows->_rows.size()) {
        rows->moveRow(from, to);
        emit rows->reordered(from, to);
    }
}

void DragHandle::mousePressEvent(QMouseEvent* event) {
    // Another button pressed during a drag must not make the row's place of the moment its
    // starting place, from which the drop would seem to have moved nothing.
    if (event->button() != Qt::LeftButton || _dragging) {
        return;
    }
    auto* rows = ancestorOf<KeyedColumn>(*this);
    _from = rows ? rows->indexOfRowAround(*this) : -1;
    if (_from >= 0) {
        _dragging = rows;
        _grabOffset = mapTo(rows->_rows[_from].row, event->pos()).y();
    }
}

void DragHandle::mouseMoveEvent(QMouseEvent* event) {
    const int index = _dragging ? _dragging->indexOfRowAround(*this) : -1;
    if (index < 0) {
        return;
    }
    _dragging->dragRow(index, _dragging->mapFromGlobal(event->globalPosition().toPoint()).y() -
                                  _grabOffset);
    if (auto* area = ancestorOf<QScrollArea>(*_dragging)) {
        area->ensureWidgetVisible(this, 0, 24);
    }
}

void DragHandle::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    KeyedColumn* rows = std::exchange(_dragging, nullptr);
    if (!rows) {
        return;
    }
    rows->_column->invalidate();
    if (const int to = rows->indexOfRowAround(*this); to >= 0 && to != _from) {
        emit rows->reordered(_from, to);
    }
}

} // namespace orvel
