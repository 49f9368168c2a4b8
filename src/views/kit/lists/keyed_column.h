#pragma once

#include "views/kit/controls/button.h"
#include "views/kit/layout/flex_layout.h"

#include <QHash>
#include <QPointer>
#include <QSet>

namespace orvel {

/// A column of rows that keeps each row alive for as long as its key is in the list, so that a
/// refresh does not stop its playback, move its focus or lose its place.
class KeyedColumn : public QWidget {
    Q_OBJECT

public:
    explicit KeyedColumn(const FlexOptions& options = {});

    /// Makes the rows match `items`, whose keys are unique. `create(item)` makes the row of a new
    /// key; `update(row, item)` then runs for every row, new or old.
    template <typename Items, typename KeyOf, typename Create, typename Update>
    void sync(const Items& items, KeyOf keyOf, Create create, Update update) {
        // The rows that still stand in order are only checked, so that one more row at the end
        // costs the same however long the column is; from the first that differs on, the rows
        // are gathered anew.
        qsizetype standing = 0;
        QList<KeyedRow> after;
        for (const auto& item : items) {
            using Row = decltype(create(item));
            const auto& key = std::invoke(keyOf, item);
            Row row = nullptr;
            if (after.isEmpty() && standing < _rows.size() && _rows.at(standing).key == key) {
                row = static_cast<Row>(_rows.at(standing++).row);
            } else {
                row = static_cast<Row>(rowFor(key));
                row = row ? row : create(item);
                after.append({key, row});
            }
            std::invoke(update, *row, item);
        }
        arrange(standing, std::move(after));
    }

    /// Puts rows for `items`, whose keys no row has yet, after those that stand, which it leaves
    /// as they are: a long column grows a batch at a time in what the batch costs alone.
    template <typename Items, typename KeyOf, typename Create, typename Update>
    void append(const Items& items, KeyOf keyOf, Create create, Update update) {
        QList<KeyedRow> after;
        after.reserve(items.size());
        for (const auto& item : items) {
            auto* row = create(item);
            std::invoke(update, *row, item);
            after.append({std::invoke(keyOf, item), row});
        }
        arrange(_rows.size(), std::move(after));
    }

    [[nodiscard]] QWidget* rowFor(const QString& key) const { return _rowsByKey.value(key); }
    /// Takes the row of `key` out of the column without deleting it, for another column's `sync`
    /// to take in; none when no row has that key.
    [[nodiscard]] QWidget* release(const QString& key);
    [[nodiscard]] QStringList keys() const;

signals:
    /// The user moved a row by its `DragHandle`; `to` is where it now is. The rows already stand
    /// in the new order, until the next `sync`.
    void reordered(int from, int to);

private:
    friend class DragHandle;

    struct KeyedRow {
        QString key;
        QWidget* row = nullptr;
    };

    /// Keeps the first `standing` rows and puts `after` behind them.
    void arrange(qsizetype standing, QList<KeyedRow> after);
    /// Before the rows go that are neither among the first `standing` nor in `keptAfter`.
    void handOnFocus(qsizetype standing, const QSet<QWidget*>& keptAfter) const;
    [[nodiscard]] int indexOfRowAround(const QWidget& inner) const;
    void moveRow(int from, int to);
    /// Holds the row at `index` with its top at `top`, and returns the index that gives it.
    int dragRow(int index, int top);

    FlexLayout* _column;
    QList<KeyedRow> _rows;
    QHash<QString, QWidget*> _rowsByKey;
};

/// Put anywhere inside a row of a `KeyedColumn`, it moves that row by drag or by the arrow keys.
class DragHandle : public IconButton {
    Q_OBJECT

public:
    explicit DragHandle(const QString& tooltip, Icon icon = Icon::DragIndicator);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointer<KeyedColumn> _dragging;
    int _from = 0;
    int _grabOffset = 0;
};

} // namespace orvel
