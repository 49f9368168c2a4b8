#pragma once

#include "views/kit/lists/keyed_column.h"

#include <QHash>
#include <QPointer>

#include <algorithm>
#include <functional>

namespace orvel {

/// A `KeyedColumn` for thousands of rows, which it holds in pages of a few hundred: a row added or
/// shown anew lays out its own page and the column of pages, not every row the column holds. A
/// `DragHandle` moves its row only within its page, so a list that the user orders keeps to one
/// `KeyedColumn`.
class PagedColumn : public QWidget {
    Q_OBJECT

public:
    explicit PagedColumn(const FlexOptions& options = {});

    /// As `KeyedColumn::sync`. A row whose place moves it to another page goes along, rather than
    /// being made again, and keeps the keyboard if it had it.
    template <typename Items, typename KeyOf, typename Create, typename Update>
    void sync(const Items& items, KeyOf keyOf, Create create, Update update) {
        QHash<QString, qsizetype> pageOfKey;
        pageOfKey.reserve(items.size());
        for (qsizetype index = 0; index < items.size(); ++index) {
            pageOfKey.insert(std::invoke(keyOf, items.at(index)), index / pageSize);
        }
        QHash<QString, QWidget*> moving = releaseMoving(pageOfKey);
        const auto take = [&](const auto& item) {
            using Row = decltype(create(item));
            QWidget* row = moving.take(std::invoke(keyOf, item));
            return row ? static_cast<Row>(row) : create(item);
        };
        const qsizetype pageCount = (items.size() + pageSize - 1) / pageSize;
        for (qsizetype index = 0; index < pageCount; ++index) {
            const qsizetype start = index * pageSize;
            page(index).sync(items.sliced(start, std::min(pageSize, items.size() - start)), keyOf,
                             take, update);
        }
        dropPagesFrom(pageCount);
        discard(moving);
        _pageOfKey = std::move(pageOfKey);
        giveBackFocus();
    }

    /// As `KeyedColumn::append`: the rows go on the last page until it is full.
    template <typename Items, typename KeyOf, typename Create, typename Update>
    void append(const Items& items, KeyOf keyOf, Create create, Update update) {
        qsizetype done = 0;
        while (done < items.size()) {
            const qsizetype room = _pages.isEmpty() ? 0 : pageSize - _pages.last()->keys().size();
            KeyedColumn& last = room > 0 ? *_pages.last() : page(_pages.size());
            const qsizetype count = std::min(room > 0 ? room : pageSize, items.size() - done);
            const auto added = items.sliced(done, count);
            last.append(added, keyOf, create, update);
            for (const auto& item : added) {
                _pageOfKey.insert(std::invoke(keyOf, item), _pages.size() - 1);
            }
            done += count;
        }
    }

    [[nodiscard]] QWidget* rowFor(const QString& key) const;
    [[nodiscard]] QStringList keys() const;

private:
    /// So many rows lay out in about the time the column of pages takes at thirty thousand.
    static constexpr qsizetype pageSize = 160;

    /// Takes out of their pages the rows whose keys `pageOfKey` puts on another. One that has the
    /// keyboard lets go of it, which it takes again once it shows on its new page.
    [[nodiscard]] QHash<QString, QWidget*>
    releaseMoving(const QHash<QString, qsizetype>& pageOfKey);
    /// The page at `index`, made if it is the next.
    KeyedColumn& page(qsizetype index);
    void dropPagesFrom(qsizetype count);
    /// Rows that no page took, as of a key given twice.
    static void discard(const QHash<QString, QWidget*>& rows);
    void giveBackFocus();

    FlexOptions _options;
    FlexLayout* _column;
    QList<KeyedColumn*> _pages;
    /// Which page holds the row of each key, so that finding one costs the same however many
    /// pages there are.
    QHash<QString, qsizetype> _pageOfKey;
    QPointer<QWidget> _moveFocused;
};

} // namespace orvel
