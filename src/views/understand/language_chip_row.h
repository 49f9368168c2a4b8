#pragma once

#include "views/kit/layout/fades.h"
#include "views/kit/layout/flex_layout.h"

#include <QWidget>

#include <functional>

namespace orvel {

/// The row of chips under one language's header in a study section. Its chips are made again only
/// when what they stand for changes, so that a chip keeps the keyboard while the section around it
/// is laid out anew.
template <typename Items>
class LanguageChipRow : public QWidget {
public:
    LanguageChipRow() : _row(new FadingChipRow) { setLayout(column({padded({12, 4}, _row)})); }

    /// `addChips` adds the chips of `items` to the row.
    void fill(const Items& items, const std::function<void(FlexLayout&)>& addChips) {
        if (_filled && items == _items) {
            return;
        }
        _filled = true;
        _items = items;
        _row->content().clear();
        addChips(_row->content());
    }

    /// `makeChip(index)` makes the chip of the item at `index`, only once the row comes near it.
    void fill(const Items& items, int count, std::function<QWidget*(int)> makeChip) {
        if (_filled && items == _items) {
            return;
        }
        _filled = true;
        _items = items;
        _row->setChips(count, std::move(makeChip));
    }

private:
    FadingChipRow* _row;
    Items _items{};
    bool _filled = false;
};

} // namespace orvel
