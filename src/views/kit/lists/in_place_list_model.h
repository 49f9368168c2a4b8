#pragma once

#include <QAbstractListModel>
#include <QHash>

#include <algorithm>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

namespace orvel {

/// A list model whose rows are replaced by a new list, and which tells its views so row by row: a
/// row that stays keeps its index, and with it the press, hover and focus that a view holds on it.
/// A reset would take all of them from every row. A change that would take many such steps, such
/// as a filter cleared over thousands of rows, is told as one insertion, one rearrangement and one
/// removal instead, which cost about as much as the rows and keep the same rows where views hold
/// them.
class InPlaceListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    /// Where each present row belongs in the next list, or -1 where it has no place there, and
    /// which places of the next list a present row takes.
    struct Matches {
        std::vector<qsizetype> targets;
        std::vector<bool> isMatched;
    };

    /// How one list of rows becomes another, worked out by `prepareReplacement` on any thread:
    /// matching a list of a hundred thousand rows takes longer than a frame.
    template <typename Row>
    struct Replacement {
        /// The rows it starts from, which the model must still hold when it is made.
        QList<Row> from;
        QList<Row> next;
        Matches matches;
        /// By place in `next`: the present row that takes it is equal to it.
        std::vector<bool> isSame;
    };

    template <typename Row, typename KeyOf>
    [[nodiscard]] static Replacement<Row> prepareReplacement(QList<Row> from, QList<Row> next,
                                                             KeyOf keyOf);

protected:
    /// Makes `rows` into `next`. Rows are matched by `keyOf`, in order where keys repeat; the
    /// others are removed or inserted, a matched row that stands elsewhere is moved, and one that
    /// is no longer equal is changed. Says whether anything changed.
    template <typename Row, typename KeyOf>
    bool replaceRows(QList<Row>& rows, QList<Row> next, KeyOf keyOf);
    /// The same with the matching done already; `rows` must be what it was prepared from.
    template <typename Row>
    bool replaceRows(QList<Row>& rows, Replacement<Row> prepared);

private:
    /// Makes `rows` into `next` by `matches`, where `isSame` tells of a place whether the present
    /// row that takes it is equal to it.
    template <typename Row, typename IsSame>
    bool applyMatches(QList<Row>& rows, QList<Row>& next, Matches& matches, IsSame isSame);

    template <typename List>
    static auto positionIn(List& list, qsizetype index) {
        return list.begin() + index;
    }
    /// Beyond this many insertions, removals and moves, the rows are replaced at once.
    static constexpr qsizetype _mostSteps = 16;

    template <typename Row, typename KeyOf>
    static Matches matchRows(const QList<Row>& rows, const QList<Row>& next, KeyOf& keyOf);
    /// How many insertions, removals and moves the replacement row by row would take: a run of
    /// rows removed or inserted is one, and every matched row that is not further on in the next
    /// list than all those ahead of it must be moved.
    static qsizetype stepsFor(const Matches& matches);
    /// Makes `rows` into `next` with one insertion of the new rows at the end, one rearrangement
    /// that puts every row in its place and the rows that go first, and one removal of those. A
    /// view whose current row goes makes the first row current, as for any run removed at the top.
    template <typename Row, typename IsSame>
    void replaceAtOnce(QList<Row>& rows, QList<Row>& next, Matches& matches, IsSame& isSame);
    /// Inserts the rows of `next` that match none present at the end, and gives each its target.
    template <typename Row>
    void appendUnmatched(QList<Row>& rows, QList<Row>& next, Matches& matches);
    /// Puts every row at its target, after the rows that go, in one rearrangement that moves the
    /// persistent indexes with them, and gives how many rows go.
    template <typename Row>
    qsizetype rearrange(QList<Row>& rows, const std::vector<qsizetype>& targets);
    /// Removes the rows that have no place, in runs from the end, so that the rows ahead keep
    /// their indexes.
    template <typename Row>
    bool removeUnmatched(QList<Row>& rows, std::vector<qsizetype>& targets);
    /// Inserts the rows of `next` from `place` up to the next matched one, and gives where they
    /// end.
    template <typename Row>
    qsizetype insertRun(QList<Row>& rows, QList<Row>& next, Matches& matches, qsizetype place);
    /// Moves the row that belongs at `place` there. Every row before `place` is in its place, so
    /// that row stands later.
    template <typename Row>
    void moveInto(QList<Row>& rows, std::vector<qsizetype>& targets, qsizetype place);
    /// Tells of the rows changed in place from `changedFrom` up to `end`, if any.
    void reportChanged(qsizetype& changedFrom, qsizetype end) {
        if (changedFrom >= 0) {
            emit dataChanged(index(static_cast<int>(changedFrom)),
                             index(static_cast<int>(end - 1)));
            changedFrom = -1;
        }
    }
};

template <typename Row, typename KeyOf>
bool InPlaceListModel::replaceRows(QList<Row>& rows, QList<Row> next, KeyOf keyOf) {
    Matches matches = matchRows(rows, next, keyOf);
    return applyMatches(rows, next, matches,
                        [&rows, &next](qsizetype place) { return rows[place] == next[place]; });
}

template <typename Row, typename KeyOf>
InPlaceListModel::Replacement<Row>
InPlaceListModel::prepareReplacement(QList<Row> from, QList<Row> next, KeyOf keyOf) {
    Matches matches = matchRows(from, next, keyOf);
    std::vector<bool> isSame(static_cast<size_t>(next.size()));
    for (qsizetype row = 0; row < from.size(); ++row) {
        if (const qsizetype place = matches.targets[static_cast<size_t>(row)]; place >= 0) {
            // Read as constant: `from` shares the model's rows, and must go on sharing them.
            isSame[static_cast<size_t>(place)] =
                std::as_const(from)[row] == std::as_const(next)[place];
        }
    }
    return {.from = std::move(from),
            .next = std::move(next),
            .matches = std::move(matches),
            .isSame = std::move(isSame)};
}

template <typename Row>
bool InPlaceListModel::replaceRows(QList<Row>& rows, Replacement<Row> prepared) {
    Q_ASSERT(rows.constData() == prepared.from.constData());
    // Let go of the shared rows first, so that changing them copies none.
    prepared.from = {};
    return applyMatches(rows, prepared.next, prepared.matches,
                        [&isSame = prepared.isSame](qsizetype place) {
                            return isSame[static_cast<size_t>(place)];
                        });
}

template <typename Row, typename IsSame>
bool InPlaceListModel::applyMatches(QList<Row>& rows, QList<Row>& next, Matches& matches,
                                    IsSame isSame) {
    const auto count = next.size();
    if (stepsFor(matches) > _mostSteps) {
        replaceAtOnce(rows, next, matches, isSame);
        return true;
    }
    bool changed = removeUnmatched(rows, matches.targets);
    qsizetype changedFrom = -1;
    for (qsizetype place = 0; place < count;) {
        if (!matches.isMatched[static_cast<size_t>(place)]) {
            reportChanged(changedFrom, place);
            place = insertRun(rows, next, matches, place);
            changed = true;
            continue;
        }
        if (matches.targets[static_cast<size_t>(place)] != place) {
            reportChanged(changedFrom, place);
            moveInto(rows, matches.targets, place);
            changed = true;
        }
        if (isSame(place)) {
            reportChanged(changedFrom, place);
        } else {
            rows[place] = std::move(next[place]);
            changedFrom = changedFrom < 0 ? place : changedFrom;
            changed = true;
        }
        ++place;
    }
    reportChanged(changedFrom, count);
    return changed;
}

template <typename Row, typename KeyOf>
InPlaceListModel::Matches InPlaceListModel::matchRows(const QList<Row>& rows,
                                                      const QList<Row>& next, KeyOf& keyOf) {
    using Key = std::remove_cvref_t<std::invoke_result_t<KeyOf&, const Row&>>;
    const auto count = next.size();
    // The places of the next list by key, in order, as chains: a key gives its first place that
    // no present row has taken yet, and a place the next one with its key. Places are stored one
    // higher, so that 0 is none. A list of places for each key cost an allocation for every row.
    QHash<Key, qsizetype> firstPlaces;
    firstPlaces.reserve(count);
    std::vector<qsizetype> nextPlaces(static_cast<size_t>(count));
    for (qsizetype place = count - 1; place >= 0; --place) {
        qsizetype& first = firstPlaces[std::invoke(keyOf, next[place])];
        nextPlaces[static_cast<size_t>(place)] = first;
        first = place + 1;
    }
    Matches matches{.targets = {}, .isMatched = std::vector<bool>(static_cast<size_t>(count))};
    matches.targets.reserve(static_cast<size_t>(rows.size()));
    for (const Row& row : rows) {
        const auto found = firstPlaces.find(std::invoke(keyOf, row));
        if (found == firstPlaces.end() || *found == 0) {
            matches.targets.push_back(-1);
        } else {
            const qsizetype place = *found - 1;
            matches.targets.push_back(place);
            matches.isMatched[static_cast<size_t>(place)] = true;
            *found = nextPlaces[static_cast<size_t>(place)];
        }
    }
    return matches;
}

inline qsizetype InPlaceListModel::stepsFor(const Matches& matches) {
    qsizetype steps = 0;
    qsizetype furthest = -1;
    bool removing = false;
    for (const qsizetype target : matches.targets) {
        steps += target < 0 && !removing;
        removing = target < 0;
        if (target >= 0) {
            steps += target < furthest;
            furthest = std::max(furthest, target);
        }
    }
    bool inserting = false;
    for (const bool matched : matches.isMatched) {
        steps += !matched && !inserting;
        inserting = !matched;
    }
    return steps;
}

template <typename Row, typename IsSame>
void InPlaceListModel::replaceAtOnce(QList<Row>& rows, QList<Row>& next, Matches& matches,
                                     IsSame& isSame) {
    appendUnmatched(rows, next, matches);
    if (const qsizetype gone = rearrange(rows, matches.targets); gone > 0) {
        beginRemoveRows({}, 0, static_cast<int>(gone - 1));
        rows.remove(0, gone);
        endRemoveRows();
    }
    const auto count = next.size();
    qsizetype changedFrom = -1;
    for (qsizetype place = 0; place < count; ++place) {
        if (!matches.isMatched[static_cast<size_t>(place)] || isSame(place)) {
            reportChanged(changedFrom, place);
        } else {
            rows[place] = std::move(next[place]);
            changedFrom = changedFrom < 0 ? place : changedFrom;
        }
    }
    reportChanged(changedFrom, count);
}

template <typename Row>
void InPlaceListModel::appendUnmatched(QList<Row>& rows, QList<Row>& next, Matches& matches) {
    const auto added = static_cast<qsizetype>(std::ranges::count(matches.isMatched, false));
    if (added == 0) {
        return;
    }
    const auto present = rows.size();
    beginInsertRows({}, static_cast<int>(present), static_cast<int>(present + added - 1));
    rows.reserve(present + added);
    for (qsizetype place = 0; place < next.size(); ++place) {
        if (!matches.isMatched[static_cast<size_t>(place)]) {
            rows.append(std::move(next[place]));
            matches.targets.push_back(place);
        }
    }
    endInsertRows();
}

template <typename Row>
qsizetype InPlaceListModel::rearrange(QList<Row>& rows, const std::vector<qsizetype>& targets) {
    // The rows that go stand first, in their order, and every other at its place after them.
    const auto gone = static_cast<qsizetype>(std::ranges::count(targets, qsizetype(-1)));
    std::vector<qsizetype> arranged(targets.size());
    qsizetype goneSoFar = 0;
    for (size_t row = 0; row < targets.size(); ++row) {
        arranged[row] = targets[row] < 0 ? goneSoFar++ : gone + targets[row];
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<qsizetype> from(targets.size());
    for (size_t row = 0; row < targets.size(); ++row) {
        from[static_cast<size_t>(arranged[row])] = static_cast<qsizetype>(row);
    }
    QList<Row> ordered;
    ordered.reserve(rows.size());
    for (const qsizetype row : from) {
        ordered.append(std::move(rows[row]));
    }
    rows = std::move(ordered);
    const QModelIndexList held = persistentIndexList();
    QModelIndexList moved;
    moved.reserve(held.size());
    for (const QModelIndex& kept : held) {
        moved.append(index(static_cast<int>(arranged[static_cast<size_t>(kept.row())])));
    }
    changePersistentIndexList(held, moved);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    return gone;
}

template <typename Row>
bool InPlaceListModel::removeUnmatched(QList<Row>& rows, std::vector<qsizetype>& targets) {
    bool removed = false;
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
        targets.erase(positionIn(targets, first), positionIn(targets, last + 1));
        endRemoveRows();
        removed = true;
        last = first;
    }
    return removed;
}

template <typename Row>
qsizetype InPlaceListModel::insertRun(QList<Row>& rows, QList<Row>& next, Matches& matches,
                                      qsizetype place) {
    const auto count = next.size();
    qsizetype end = place + 1;
    while (end < count && !matches.isMatched[static_cast<size_t>(end)]) {
        ++end;
    }
    beginInsertRows({}, static_cast<int>(place), static_cast<int>(end - 1));
    // Rows that may be moved as bytes make room for the run in one step, however long the list.
    rows.insert(place, end - place, Row{});
    std::move(positionIn(next, place), positionIn(next, end), positionIn(rows, place));
    for (qsizetype inserted = place; inserted < end; ++inserted) {
        matches.targets.insert(positionIn(matches.targets, inserted), inserted);
    }
    endInsertRows();
    return end;
}

template <typename Row>
void InPlaceListModel::moveInto(QList<Row>& rows, std::vector<qsizetype>& targets,
                                qsizetype place) {
    const qsizetype from =
        std::find(positionIn(targets, place + 1), targets.end(), place) - targets.begin();
    beginMoveRows({}, static_cast<int>(from), static_cast<int>(from), {}, static_cast<int>(place));
    rows.move(from, place);
    std::rotate(positionIn(targets, place), positionIn(targets, from),
                positionIn(targets, from + 1));
    endMoveRows();
}

} // namespace orvel
