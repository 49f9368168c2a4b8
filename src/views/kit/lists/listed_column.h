#pragma once

#include "views/kit/lists/keyed_column.h"
#include "views/kit/lists/listing_tail.h"

#include <iterator>
#include <type_traits>

namespace orvel {

/// What a list of texts makes at a time, about: the characters of the rows that are laid out on
/// the window's thread.
inline constexpr qsizetype charactersListedAtOnce = 20'000;

/// How many rows a list makes at a time whose `rows` texts hold `characters` in all: as many as
/// hold about as many characters as a screenful of short rows would, so that one of long pasted
/// texts does not make and lay out hundreds of thousands of them in one turn of the window. At
/// least `fewest`, which fill more than a screen, and at most `rowsListedPerTurn`.
[[nodiscard]] int rowsListedForCharacters(qsizetype characters, qsizetype rows, int fewest);

/// A `KeyedColumn` for a list that may be long: it makes rows for the first items only, and a
/// `ListingTail` stands for the others at about their height, so that the column costs the same
/// however long the list is. The tail lists more as it scrolls into view or takes the keyboard,
/// and a row moved down onto the tail stays listed. A list read from its end, as a conversation,
/// lists its last items instead, and the stand-in leads the column.
class ListedColumn : public KeyedColumn {
    Q_OBJECT

public:
    enum class From { start, end };

    /// `relist()` syncs the column again, at once, when more rows are to be listed. It lists
    /// `perListing` rows at first and as many more each time: fewer for rows that each take long
    /// to make and lay out.
    explicit ListedColumn(std::function<void()> relist, const FlexOptions& options = {},
                          From from = From::start, int perListing = rowsListedPerTurn);

    /// As `KeyedColumn::sync`, for the items that are listed. The tail stands for `later` rows
    /// too, which follow the items but are not given yet. From the end, items that came after
    /// the last sync are listed as well, and `later` counts for nothing.
    template <typename Items, typename KeyOf, typename Create, typename Update>
    void syncListed(const Items& items, KeyOf keyOf, Create create, Update update,
                    qsizetype later = 0) {
        using Item = std::remove_cvref_t<decltype(*std::begin(items))>;
        using Row = std::remove_pointer_t<decltype(create(std::declval<const Item&>()))>;
        const qsizetype skipped = skippedOf(std::ssize(items));
        QList<const Item*> listed;
        qsizetype index = 0;
        for (const Item& item : items) {
            if (listed.size() == _listed) {
                break;
            }
            if (index++ >= skipped) {
                listed.append(&item);
            }
        }
        const qsizetype unlisted =
            std::ssize(items) - listed.size() + (_from == From::end ? 0 : later);
        if (unlisted > 0) {
            listed.insert(_from == From::end ? 0 : listed.size(), nullptr);
        }
        sync(
            listed,
            [&](const Item* item) { return item ? QString(std::invoke(keyOf, *item)) : tailKey(); },
            [&](const Item* item) -> QWidget* { return item ? create(*item) : makeTail(); },
            [&](QWidget& row, const Item* item) {
                if (item) {
                    std::invoke(update, static_cast<Row&>(row), *item);
                }
            });
        standIn(unlisted);
    }

    /// The keys of the items' rows, without the tail's.
    [[nodiscard]] QStringList rowKeys() const;
    /// How many items the column lists.
    [[nodiscard]] int listedCount() const { return _listed; }
    /// From the next sync on, lists every item.
    void listAll() { _listed = rowsListedAfter(_listed, true, _perListing); }
    /// From the next sync on, lists only the first items again.
    void listFromStart() { _listed = _perListing; }

private:
    [[nodiscard]] static QString tailKey();
    [[nodiscard]] QWidget* makeTail();
    /// Gives the tail the height of so many rows like those listed.
    void standIn(qsizetype unlisted);
    /// How many of `count` items come before those listed.
    [[nodiscard]] qsizetype skippedOf(qsizetype count);

    std::function<void()> _relist;
    int _spacing;
    From _from;
    int _perListing;
    int _listed;
    /// How many items the last sync was given; none before the first.
    std::optional<qsizetype> _given;
};

} // namespace orvel
