#pragma once

#include "views/kit/lists/in_place_list_model.h"

#include <concepts>
#include <optional>

namespace orvel {

/// A value that a list shows, with its name for screen readers.
template <typename T>
concept ListedRow = std::equality_comparable<T> && requires(const T& row) {
    { row.name() } -> std::convertible_to<QString>;
    { row.isTappable() } -> std::same_as<bool>;
};

/// A row that can be ticked: none for a row that cannot, such as a heading.
template <typename T>
concept CheckableRow = requires(const T& row) {
    { row.isTicked() } -> std::same_as<std::optional<bool>>;
};

/// A row that shows more than its name, such as a passage's verse text under its reference: a
/// screen reader says that after the name.
template <typename T>
concept DescribedRow = requires(const T& row) {
    { row.description() } -> std::convertible_to<QString>;
};

/// The model of a `ListView` whose rows are plain values. A row is known by its name: one that
/// keeps it is changed in place, with its press and focus.
template <ListedRow Row>
class RowListModel final : public InPlaceListModel {
public:
    /// For a delegate: the row at an index of a model of this class.
    [[nodiscard]] static const Row& rowAt(const QModelIndex& index) {
        return static_cast<const RowListModel*>(index.model())->_rows.at(index.row());
    }

    [[nodiscard]] const QList<Row>& rows() const { return _rows; }
    /// Whether `rows` shares the rows of the model, which then cannot differ from them.
    [[nodiscard]] bool holds(const QList<Row>& rows) const {
        return rows.constData() == _rows.constData() && rows.size() == _rows.size();
    }

    void setRows(QList<Row> rows) { replaceRows(_rows, std::move(rows), keyOf); }
    /// Works out on any thread how the rows `from`, which the model holds, become `next`.
    [[nodiscard]] static Replacement<Row> prepareRows(QList<Row> from, QList<Row> next) {
        return prepareReplacement(std::move(from), std::move(next), keyOf);
    }
    /// Makes the rows what `prepared` leads to, without matching them again while they are still
    /// those it was worked out from.
    void setRows(Replacement<Row> prepared) {
        if (holds(prepared.from)) {
            replaceRows(_rows, std::move(prepared));
        } else {
            setRows(std::move(prepared.next));
        }
    }
    /// Changes the row at `place` alone, as a tick does, without matching every row of a long
    /// list again.
    void setRow(qsizetype place, Row row) {
        if (_rows.at(place) != row) {
            _rows[place] = std::move(row);
            emit dataChanged(index(static_cast<int>(place)), index(static_cast<int>(place)));
        }
    }

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(_rows.size());
    }
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) {
            return {};
        }
        if (role == Qt::DisplayRole) {
            return rowAt(index).name();
        }
        if constexpr (DescribedRow<Row>) {
            if (role == Qt::AccessibleDescriptionRole) {
                return QString(rowAt(index).description());
            }
        }
        if constexpr (CheckableRow<Row>) {
            // What a screen reader says of a tick box that is drawn, not made of a widget.
            if (const std::optional<bool> ticked = rowAt(index).isTicked();
                ticked && role == Qt::CheckStateRole) {
                return *ticked ? Qt::Checked : Qt::Unchecked;
            }
        }
        return {};
    }
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() && rowAt(index).isTappable() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
    }

private:
    static QString keyOf(const Row& row) { return QString(row.name()); }

    QList<Row> _rows;
};

} // namespace orvel
