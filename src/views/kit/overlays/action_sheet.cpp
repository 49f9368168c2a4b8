/*
 * Shows one list of actions either as a sheet or as a popup menu beside an anchor. Both ways run
 * the list through `addRows`, which orders it and has `actionRow` build each row, and they differ
 * in their row metrics and in the layer that holds the rows. A tapped row dismisses that layer
 * before its action runs. `Menu` also works out where its panel goes, from an area that it keeps
 * in global coordinates.
 */
#include "views/kit/overlays/action_sheet.h"

#include "views/kit/controls/accessibility.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/input/focus_order.h"
#include "views/kit/layout/flow_layout.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/overlays/sheet.h"

#include <QKeyEvent>
#include <algorithm>

namespace orvel {

namespace {

struct RowMetrics {
    int height;
    int sidePadding;
    int iconSize;
    TextStyle style;
};

constexpr RowMetrics sheetRow{56, 24, 24, type::bodyLarge};
constexpr RowMetrics menuRow{44, 16, 20, type::bodyMedium};

QWidget* actionRow(const SheetAction& action, const RowMetrics& metrics, Layer& layer,
                   const QPointer<QObject>& owner) {
    auto* texts = flow(
        {.spacing = 12, .runSpacing = 0},
        {label(action.label, metrics.style.colored(colorOr(action.color, colors::onSurface)), 2),
         action.detail.isEmpty() ? nullptr : label(action.detail, type::bodySmall.muted(), 3)});
    auto* icon = action.icon == Icon::None
                     ? nullptr
                     : iconView(action.icon, metrics.iconSize,
                                colorOr(action.color, colors::onSurfaceVariant));
    // The action is copied, as the caller's list may be gone by the time of a tap. `owner` turns
    // null when its object dies, so an action is not run for a dead owner; a null owner from the
    // start leaves a row that only closes the layer.
    const auto choose = [&layer, owner, run = action.action] {
        layer.dismiss();
        if (owner && run) {
            run();
        }
    };
    auto* tile = new Tappable(
        {.minHeight = metrics.height, .onTap = choose},
        row({.padding = {metrics.sidePadding, 8}, .spacing = 16}, {icon, expanded(texts)}));
    tile->setAccessibleRole(QAccessible::MenuItem);
    tile->setAccessibleName(action.label);
    tile->setAccessibleDescription(action.detail);
    tile->setEnabled(action.enabled);
    return tile;
}

void addRows(FlexLayout& rows, QList<SheetAction> actions, const RowMetrics& metrics, Layer& layer,
             QObject* owner) {
    // Rows with a colour go last, and both groups keep their given order: plain A, red B, plain C
    // become A, C, B, with `destructive` at B. The list is taken by value, so the caller's order
    // stays.
    const auto destructive =
        std::stable_partition(actions.begin(), actions.end(),
                              [](const SheetAction& action) { return !action.color.isValid(); });
    for (auto it = actions.begin(); it != actions.end(); ++it) {
        // The divider needs rows on both sides. With no coloured row `destructive` is the end,
        // which the loop never reaches; with nothing but coloured rows it is the beginning.
        if (it == destructive && it != actions.begin()) {
            rows.add(padded({0, 4}, divider()));
        }
        rows.add(actionRow(*it, metrics, layer, owner));
    }
}

/// Two and a half rows: less would hide that the menu scrolls.
constexpr int leastMenuHeight = 120;

class Menu : public Popup {
public:
    Menu(const Ui& ui, QWidget* anchor, const QRect& area, const QList<SheetAction>& actions)
        : Popup(ui, {.color = colors::surfaceContainer, .radius = 8}, {}),
          _area(anchor->mapToGlobal(area.topLeft()), area.size()) {
        auto* rows = new ScrollColumn;
        addRows(rows->content(), actions, menuRow, *this, anchor);
        panel().setLayout(padded({0, 8}, rows));
        letArrowsMoveFocus(*this);
        makeMenu(*this);
    }

protected:
    [[nodiscard]] QRect restingPlace() const override {
        const QRect room = rect().adjusted(8, 8, -8, -8);
        const QRect anchor(mapFromGlobal(_area.topLeft()), _area.size());
        // The room has the last word: a hint of 400 is cut to 320, then to 284 in a popup 300
        // wide.
        const int width = std::min(std::clamp(panel().sizeHint().width(), 160, 320), room.width());
        const int natural = naturalHeight(panel(), width);
        // `QRect::right()` is the last pixel inside, hence the added 1 wherever an edge is worked
        // out from it.
        const int x = isRightToLeft() ? anchor.right() + 1 - width : anchor.left();
        // The menu keeps off its anchor and what lies beyond it, as the handle of a sheet above a
        // control near its top: it opens on the side that holds it, or else on the side with more
        // room, where its rows scroll.
        const int below = room.bottom() - anchor.bottom();
        const int above = anchor.top() - room.top();
        // With a natural height of 300, 200 below and 250 above, neither side fits, so the menu
        // opens above at a height of 250. A tie goes below.
        const bool opensBelow = natural <= below || (natural > above && below >= above);
        const int side = opensBelow ? below : above;
        // A menu shorter than `leastMenuHeight` needs only its own height here.
        if (side < std::min(natural, leastMenuHeight)) {
            // Beside an anchor that leaves too little room either way, it covers the anchor.
            const int height = std::min(natural, room.height());
            // Width and height are already cut to the room, so the bounds of neither clamp can
            // cross.
            return {std::clamp(x, room.left(), room.right() + 1 - width),
                    std::clamp(anchor.bottom() + 1, room.top(), room.bottom() + 1 - height), width,
                    height};
        }
        const int height = std::min(natural, side);
        const int y = opensBelow ? anchor.bottom() + 1 : anchor.top() - height;
        return {std::clamp(x, room.left(), room.right() + 1 - width),
                std::clamp(y, room.top(), room.bottom() + 1 - height), width, height};
    }

    [[nodiscard]] QPoint travel() const override { return {0, -8}; }

private:
    QRect _area;
};

} // namespace

QCoro::Task<> showActionSheet(const Ui& ui, QObject* owner, const QList<SheetAction>& actions,
                              const QString& title) {
    Sheet& sheet = ui.sheets.open({.padding = {0, 4, 0, 12}, .spacing = 0});
    if (!title.isEmpty()) {
        sheet.header().add(padded({sheetRow.sidePadding, 0, sheetRow.sidePadding, 12},
                                  label(title, type::titleMedium.bold(), 2)));
        sheet.header().add(divider());
    }
    addRows(sheet.body(), actions, sheetRow, sheet, owner);
    letArrowsMoveFocus(sheet);
    // A sheet of actions is a menu that rises from the bottom.
    makeMenu(sheet);
    return sheet.closed();
}

void showMenu(const Ui& ui, QWidget* anchor, const QList<SheetAction>& actions,
              std::optional<QPoint> position) {
    // A position is in the anchor's own coordinates, and its one-pixel area makes the menu open
    // right beside that point. The anchor is also the owner of the actions.
    ui.sheets.show(
        new Menu(ui, anchor, position ? QRect(*position, QSize(1, 1)) : anchor->rect(), actions));
}

} // namespace orvel
