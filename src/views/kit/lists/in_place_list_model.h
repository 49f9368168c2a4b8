#pragma once

#include <QAbstractListModel>
#include <QHash>

#include <algorithm>
#include <deque>
#include <functional>
#include <type_traits>
#include <vector>

namespace orvel {

/// A list model whose rows are replaced by a new list, and which tells its views so row by row: a
/// row that stays keeps its index, and with it the press, hover and focus that a view holds on it.
/// A reset would take all of them from every row.
class InPlaceListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

protected:
    /// Makes `rows` into `next`. Rows are matched by `keyOf`, in order where keys repeat; the
    /// others are removed or inserted, a matched row that stands elsewhere is moved, and one that
    /// is no longer equal is changed. Says whether anything changed.
    template <typename Row, typename KeyOf>
    bool replaceRows(QList<Row>& rows, QList<Row> next, KeyOf keyOf);
};

template <typename Row, typename KeyOf>
bool InPlaceListModel::replaceRows(QList<Row>& rows, QList<Row> next, KeyOf keyOf) {
    using Key = std::remove_cvref_t<std::invoke_result_t<KeyOf&, const Row&>>;
    const auto count = next.size();

    // Where each present row belongs in `next`, or -1 where it has no place there.
    QHash<Key, std::deque<qsizetype>> places;
    for (qsizetype place = 0; place < count; ++place) {
        places[std::invoke(keyOf, next[place])].push_back(place);
    }
    std::vector<qsizetype> targets;
    targets.reserve(static_cast<size_t>(rows.size()));
    std::vector<bool> isMatched(static_cast<size_t>(count), false);
    for (const Row& row : std::as_const(rows)) {
        const auto found = places.find(std::invoke(keyOf, row));
        if (found == places.end() || found->empty()) {
            targets.push_back(-1);
        } else {
            targets.push_back(found->front());
            isMatched[static_cast<size_t>(found->front())] = true;
            found->pop_front();
        }
    }
    const auto at = [](auto& list, qsizetype index) { return list.begin() + index; };

    bool changed = false;
    // From the end, so that the rows ahead keep their indexes.
    for (qsizetype last = rows.size() - 1; last >= 0; --last) {
        if (targets[static_cast<size_t>(last)] >= 0) {
            continue;
        }
        qsizetype first = last;
        while (first > 0 && targets[static_cast<size_t>(first - 1)] < 0) {
            --first;
        }
        beginRemoveRows({}, static_cast<int>(first), static_cast<int>(last));
        rows.remove(first, last - first + 1);
        targets.erase(at(targets, first), at(targets, last + 1));
        endRemoveRows();
        changed = true;
        last = first;
    }

    qsizetype changedFrom = -1;
    const auto reportChanges = [&](qsizetype end) {
        if (changedFrom >= 0) {
            emit dataChanged(index(static_cast<int>(changedFrom)),
                             index(static_cast<int>(end - 1)));
            changedFrom = -1;
        }
    };
    for (qsizetype place = 0; place < count;) {
        if (!isMatched[static_cast<size_t>(place)]) {
            qsizetype end = place + 1;
            while (end < count && !isMatched[static_cast<size_t>(end)]) {
                ++end;
            }
            reportChanges(place);
            beginInsertRows({}, static_cast<int>(place), static_cast<int>(end - 1));
            QList<Row> joined;
            joined.reserve(rows.size() + end - place);
            std::move(rows.begin(), at(rows, place), std::back_inserter(joined));
            std::move(at(next, place), at(next, end), std::back_inserter(joined));
            std::move(at(rows, place), rows.end(), std::back_inserter(joined));
            rows = std::move(joined);
            for (qsizetype inserted = place; inserted < end; ++inserted) {
                targets.insert(at(targets, inserted), inserted);
            }
            endInsertRows();
            changed = true;
            place = end;
            continue;
        }
        // Every row before `place` is in its place, so the one that belongs here stands later.
        if (targets[static_cast<size_t>(place)] != place) {
            const qsizetype from =
                std::find(at(targets, place + 1), targets.end(), place) - targets.begin();
            reportChanges(place);
            beginMoveRows({}, static_cast<int>(from), static_cast<int>(from), {},
                          static_cast<int>(place));
            rows.move(from, place);
            std::rotate(at(targets, place), at(targets, from), at(targets, from + 1));
            endMoveRows();
            changed = true;
        }
        if (rows[place] == next[place]) {
            reportChanges(place);
        } else {
            rows[place] = std::move(next[place]);
            changedFrom = changedFrom < 0 ? place : changedFrom;
            changed = true;
        }
        ++place;
    }
    reportChanges(count);
    return changed;
}

} // namespace orvel
