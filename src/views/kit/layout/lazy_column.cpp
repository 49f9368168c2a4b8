#include "views/kit/layout/lazy_column.h"

#include <algorithm>

namespace orvel {
namespace {

constexpr qsizetype rowsPerGroup = 32;

/// Whether Tab would stop somewhere in `row` once shown. It is not shown yet, so that all but
/// what was hidden on purpose reads as hidden.
bool takesTabFocus(const QWidget& row) {
    const auto stops = [](const QWidget* widget) {
        const bool hiddenOnPurpose =
            widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide);
        return (widget->focusPolicy() & Qt::TabFocus) && !hiddenOnPurpose && widget->isEnabled();
    };
    return stops(&row) || std::ranges::any_of(row.findChildren<QWidget*>(), stops);
}

} // namespace

/// The place of a group, which Tab stops at until its rows are made.
class LazyColumn::Group : public TabbableDeferredSlot<QWidget> {
    using TabbableDeferredSlot::TabbableDeferredSlot;
};

LazyColumn::LazyColumn(qsizetype count, MakeRow makeRow, int spacing)
    : _makeRow(std::move(makeRow)), _spacing(spacing), _rows(count, nullptr) {
    auto* groups = column({.spacing = spacing}, {});
    setLayout(groups);
    if (count == 0) {
        return;
    }
    groups->add(makeGroup(0));
    const QWidget& firstRow = *_rows.front();
    const int rowHeight = std::max(firstRow.sizeHint().height(), firstRow.minimumHeight());
    // Rows alike take the focus alike: where the first has nothing for Tab, no group has, and a
    // place that Tab stopped at would show nothing.
    const bool rowsTakeFocus = takesTabFocus(firstRow);
    for (qsizetype first = rowsPerGroup; first < count; first += rowsPerGroup) {
        const auto rows = static_cast<int>(std::min(rowsPerGroup, count - first));
        groups->add(new Group(rows * rowHeight + (rows - 1) * spacing, rowsTakeFocus,
                              [this, first] { return makeGroup(first); }));
    }
}

QWidget* LazyColumn::makeGroup(qsizetype first) {
    QList<QWidget*> made;
    for (qsizetype index = first; index < std::min(first + rowsPerGroup, count()); ++index) {
        _rows[index] = _makeRow(index);
        made.append(_rows[index]);
    }
    auto* rows = column({.spacing = _spacing}, {});
    rows->addAll(made);
    return boxed(rows);
}

} // namespace orvel
