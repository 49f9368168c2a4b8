#pragma once

#include "views/kit/layout/deferred_slot.h"

#include <functional>

namespace orvel {

/// A column of many rows of one height, made a group at a time as each group first comes into
/// view, so that a list of thousands opens at once and a scroll makes only what it shows. The
/// first group is made at once, and its first row tells how tall the others will be. Tab and
/// Shift+Tab reach the rows of a group not made yet: the group makes them as it takes the focus.
/// Rows are taken to be alike in the focus as well: where those of the first group take none,
/// Tab passes the whole column.
class LazyColumn : public QWidget {
    Q_OBJECT

public:
    using MakeRow = std::function<QWidget*(qsizetype index)>;

    LazyColumn(qsizetype count, MakeRow makeRow, int spacing = 0);

    [[nodiscard]] qsizetype count() const { return _rows.size(); }
    /// Null while the group that holds it has not been made.
    [[nodiscard]] QWidget* rowAt(qsizetype index) const { return _rows.value(index); }

private:
    class Group;

    /// One group's rows in a column of their own: a parent of thousands would hold the window, as
    /// Qt clips each child against all of its siblings when it paints.
    QWidget* makeGroup(qsizetype first);

    MakeRow _makeRow;
    int _spacing;
    /// Null where not made yet.
    QList<QWidget*> _rows;
};

} // namespace orvel
