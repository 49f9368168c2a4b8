/*
 * Shows passages to tick in one scrolling column and rearranges its parts by height. A tap leads
 * to `toggle` or `toggleAll`, which work out a new set of ids and hand it to the owner without
 * changing anything here; the ticks move when the owner calls `setItems`, which updates the model
 * and then runs `refresh`. The delegate paints straight from the model's items and ids. A resize
 * passes the result of `forHeight` to `arrange`, which rebuilds the column only if it differs from
 * the last.
 */
#include "views/passages/passage_multi_select_list.h"

#include "l10n/display_text.h"
#include "models/passages/pericope.h"
#include "models/takes/translation_recording.h"
#include "utils/literals.h"
#include "utils/text.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/controls/toggles.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/layout/surface.h"
#include "views/kit/lists/in_place_list_model.h"

#include <QPainter>
#include <QScroller>

namespace orvel {
namespace {

// `forHeight` reckons with these heights, so they have to follow the widgets: the search row is 8
// + 56 + 4 = 68, the band 4 + 48 + 4 = 56.
constexpr int passageRowHeight = 56;
constexpr int searchRowHeight = 68;
constexpr int bandHeight = 56;
constexpr int footerHeight = 74;
// Room for the footer, one row and the smallest search field with its padding: 74 + 56 + 48 + 8 =
// 186.
constexpr int leastHeightToPinFooter = 186;
constexpr int usualHeaderHeight = 196;

} // namespace

PassageMultiSelectItem
PassageMultiSelectItem::fromPassage(const Pericope& pericope,
                                    const QList<TranslationRecording>& takes) {
    return {pericope.id,
            pericope.title.isEmpty() ? QString(pericope.book + u' ' + pericope.reference)
                                     : pericope.title,
            PassageMediaBadges::of(takes)};
}

// With a footer and the usual header, a height of 600 leaves 526, and 402 after the search row and
// band, so the header's 196 fits above and still leaves a row. At 440 only 242 - 56 = 186 is left
// for it, and the header goes below the rows.
MultiSelectArrangement MultiSelectArrangement::forHeight(int height,
                                                         const PassageMultiSelectOptions& options) {
    const bool pinsFooter = options.footer && height >= leastHeightToPinFooter;
    height -= pinsFooter ? footerHeight : 0;
    const int room = height - searchRowHeight - bandHeight;
    // Not even one row would fit under the search row and band. This holds below 180, once a
    // pinned footer is taken off.
    const bool compact = room < passageRowHeight;
    const int headerHeight = options.headerHeight > 0 ? options.headerHeight : usualHeaderHeight;
    // A compact search field gets what one row and 8 of padding leave: a height of 118 gives 54,
    // and 112 gives the least, 48.
    return {
        .pinsFooter = pinsFooter,
        .headerBelowRows = options.header && headerHeight > room - (compact ? 0 : passageRowHeight),
        .compact = compact,
        .searchHeight = compact ? std::clamp(height - passageRowHeight - 8, 48, 56) : 56,
    };
}

class PassageMultiSelectList::Model : public InPlaceListModel {
public:
    using InPlaceListModel::InPlaceListModel;

    /// Ticking a row leaves the keyboard's focus on it.
    void set(const QList<PassageMultiSelectItem>& items, const QSet<QString>& selectedIds) {
        // The new ticks go in before the rows, so whatever reads the model during `replaceRows`
        // already sees them.
        const bool ticksChanged = std::exchange(_selectedIds, selectedIds) != selectedIds;
        replaceRows(_items, items, &PassageMultiSelectItem::id);
        // The range covers the rows as they are after the replacement; an empty list has no index
        // to name.
        if (ticksChanged && !_items.isEmpty()) {
            emit dataChanged(index(0), index(rowCount({}) - 1), {Qt::CheckStateRole});
        }
    }

    [[nodiscard]] const QList<PassageMultiSelectItem>& items() const { return _items; }
    [[nodiscard]] const QSet<QString>& selectedIds() const { return _selectedIds; }

    [[nodiscard]] int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(_items.size());
    }

    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override {
        const PassageMultiSelectItem& item = _items.at(index.row());
        if (role == Qt::CheckStateRole) {
            return _selectedIds.contains(item.id) ? Qt::Checked : Qt::Unchecked;
        }
        return role == Qt::DisplayRole ? item.title : QVariant();
    }

private:
    QList<PassageMultiSelectItem> _items;
    QSet<QString> _selectedIds;
};

class PassageMultiSelectList::Delegate : public ListDelegate {
public:
    Delegate(const Model& model, const AppLocalizations& l10n) : _model(model), _l10n(l10n) {}

    [[nodiscard]] int rowHeight(const QModelIndex&, int) const override { return passageRowHeight; }

    void paintRow(QPainter& painter, const QRect& rect, const QModelIndex& index) const override {
        const PassageMultiSelectItem& item = _model.items().at(index.row());
        RowCursor line(rect.adjusted(12, 0, -12, 0), directionOf(painter));
        drawToggle(painter, line.takeStart(40, 8), ToggleKind::CheckBox,
                   _model.selectedIds().contains(item.id) ? 1 : 0);
        drawPassageBadges(painter, line, item.media.badges(_l10n));
        drawText(painter, line.rest(), isolatedName(item.title), type::bodyLarge, {.maxLines = 2});
    }

    // Has to cut the row as `paintRow` does, with the same 12 on both sides, or the tooltips drift
    // off their badges.
    [[nodiscard]] QList<RowZone> zones(const QRect& rect, const QModelIndex& index,
                                       Qt::LayoutDirection direction) const override {
        RowCursor line(rect.adjusted(12, 0, -12, 0), direction);
        return passageBadgeZones(line, _model.items().at(index.row()).media.badges(_l10n));
    }

private:
    const Model& _model;
    const AppLocalizations& _l10n;
};

// Members are built in the order of the header: `_options` first, since the search field and its
// row read from it, and the controls before the rows that hold them.
PassageMultiSelectList::PassageMultiSelectList(const Ui& ui, PassageMultiSelectOptions options)
    : _options(std::move(options)),
      _model(new Model(this)),
      _search(searchField({}, _options.onSearchChanged)),
      _selectAll(
          new Button({.kind = ButtonKind::Text, .height = 48, .onTap = [this] { toggleAll(); }})),
      _selectedCount(label({}, type::titleSmall.bold().colored(colors::primary))),
      _rows(new ListView(_model, new Delegate(*_model, ui.l10n()))),
      _nothingFound(new Label({.style = type::bodyLarge.muted(), .align = TextAlign::Center})),
      _searchRow(boxed(row({expanded(_search), _options.searchTrailing}))),
      _band(new Surface({.color = colors::surfaceContainerLow},
                        row({.padding = {8, 4, 16, 4}}, {_selectAll, spacer(), _selectedCount}))),
      _scroller(new ScrollColumn({.maxWidth = readingWidth})) {
    _search->setObjectName(u"passage-multi-select-search"_s);
    _nothingFound->setMinimumHeight(passageRowHeight);
    setLayout(column({_scroller}));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // Gives the parts their places before `refresh` shows or hides them: a widget shown without a
    // parent opens as a window of its own.
    arrange({});
    refresh();

    // The rows scroll with everything else, so their list is as tall as they are.
    QScroller::ungrabGesture(_rows->viewport());
    // At its full height the list has nothing to scroll, so the column follows the current row
    // instead. A margin of 56 around the row's centre brings in the whole row and 28 more.
    connect(_rows->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                _scroller->ensureVisible(0, _rows->y() + _rows->rowRect(current).center().y(), 0,
                                         passageRowHeight);
            });
    connect(_rows, &ListView::rowTapped, this,
            [this](const QModelIndex& index) { toggle(_model->items().at(index.row()).id); });
    ui.onLanguage(this, [this](const AppLocalizations& l10n) {
        _search->setHint(l10n.searchHint());
        _selectAll->setText(l10n.selectAll());
        _nothingFound->setText(l10n.noPassagesFound());
    });
}

void PassageMultiSelectList::setItems(const QList<PassageMultiSelectItem>& items,
                                      const QSet<QString>& selectedIds) {
    _model->set(items, selectedIds);
    refresh();
}

void PassageMultiSelectList::setSelectable(bool selectable) {
    _rows->setEnabled(selectable);
    refresh();
}

void PassageMultiSelectList::setRowsName(const QString& name) {
    // A reader on the list hears of a new name only when it is new.
    if (_rows->accessibleName() != name) {
        _rows->setAccessibleName(name);
    }
}

void PassageMultiSelectList::resizeEvent(QResizeEvent*) {
    arrange(MultiSelectArrangement::forHeight(height(), _options));
}

// False for an empty list, where `all_of` alone would be true.
bool PassageMultiSelectList::allSelected() const {
    return !_model->items().isEmpty() &&
           std::ranges::all_of(_model->items(), [this](const PassageMultiSelectItem& item) {
               return _model->selectedIds().contains(item.id);
           });
}

// Starts from the whole set, so ticks on passages that are not among the items stay.
void PassageMultiSelectList::toggle(const QString& id) {
    QSet<QString> ids = _model->selectedIds();
    if (!ids.remove(id)) {
        ids.insert(id);
    }
    _options.onSelectionChanged(ids);
}

// Changes only the ids on show. With a and b shown and a and x ticked, it reports a, b and x; once
// those are applied, the next tap reports x alone.
void PassageMultiSelectList::toggleAll() {
    QSet<QString> shown;
    for (const PassageMultiSelectItem& item : _model->items()) {
        shown.insert(item.id);
    }
    _options.onSelectionChanged(allSelected() ? _model->selectedIds() - shown
                                              : _model->selectedIds() + shown);
}

void PassageMultiSelectList::refresh() {
    const auto count = static_cast<int>(_model->items().size());
    _rows->setFixedHeight(count * passageRowHeight);
    _rows->setVisible(count > 0);
    _rows->viewport()->update();
    _nothingFound->setVisible(count == 0);
    _selectAll->setIcon(allSelected() ? Icon::Deselect : Icon::SelectAll);
    // `isEnabledTo` looks no further up than this widget. With `isEnabled`, a parent that is
    // disabled for a while would leave the button disabled after it is enabled again.
    _selectAll->setEnabled(_rows->isEnabledTo(this) && count > 0);
    // Counts the ticked ids that are not among the items too.
    const qsizetype ticked = _model->selectedIds().size();
    _selectedCount->setTextOrHide(ticked > 0 ? QString::number(ticked) : QString());
}

void PassageMultiSelectList::arrange(const MultiSelectArrangement& arrangement) {
    // `_arrangement` starts empty, so the first call lays out even the default arrangement.
    if (std::exchange(_arrangement, arrangement) == arrangement) {
        return;
    }
    // These names follow the order of the fields in `MultiSelectArrangement`. Three are `bool`, so
    // moving a field there would swap them without an error.
    const auto [pinsFooter, headerBelowRows, compact, searchHeight] = arrangement;
    static_cast<FlexLayout*>(_searchRow->layout())
        ->setOptions({.padding = {16, compact ? 4 : 8, 16, 4}, .spacing = 4});
    _search->setMaximumHeight(searchHeight);

    FlexLayout& content = _scroller->content();
    // Deletes the layout items, not the widgets, which are added again below.
    while (content.count() > 0) {
        delete content.takeAt(0);
    }
    if (_options.footer) {
        layout()->removeWidget(_options.footer);
    }
    // The header, the band and the footer each have two places with opposite conditions, so each
    // lands in just one; the other place gets an item without a widget.
    const auto when = [](bool wanted, QWidget* part) { return FlexItem(wanted ? part : nullptr); };
    for (const FlexItem& part :
         {FlexItem(_searchRow), when(!headerBelowRows, _options.header), when(!compact, _band),
          FlexItem(_rows), expanded(_nothingFound), when(headerBelowRows, _options.header),
          when(compact, _band), when(!pinsFooter, _options.footer)}) {
        content.add(part);
    }
    static_cast<FlexLayout*>(layout())->add(when(pinsFooter, _options.footer));
}

} // namespace orvel
