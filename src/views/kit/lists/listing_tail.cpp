#include "views/kit/lists/listing_tail.h"

#include "l10n/app_localizations.h"
#include "views/kit/input/focus_order.h"
#include "views/kit/ui.h"

#include <QFocusEvent>
#include <QLayout>
#include <QMetaObject>

#include <limits>

namespace orvel {

ListingTail::ListingTail(std::function<void(bool all)> list) : _list(std::move(list)) {
    setFocusPolicy(Qt::TabFocus);
    // A screen reader may land on it for a moment before the rows do.
    onLanguageOnceShown(
        this, [this](const AppLocalizations& l10n) { setAccessibleName(l10n.showingMore()); });
}

void ListingTail::setStandIn(int height) {
    setMinimumHeight(height);
    _asked = false;
}

void ListingTail::paintEvent(QPaintEvent*) {
    if (!std::exchange(_asked, true)) {
        // Not while painting: the rows listed change the layout.
        QMetaObject::invokeMethod(this, [list = _list] { list(false); }, Qt::QueuedConnection);
    }
}

void ListingTail::focusInEvent(QFocusEvent* event) {
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason) {
        // Handed on by a row that went, perhaps while the column is being arranged: the rows are
        // listed once that is done, and the keyboard goes on into them as from the row above.
        goOnLater(Qt::TabFocusReason);
        return;
    }
    QWidget* column = parentWidget();
    if (column == nullptr || column->layout() == nullptr) {
        return;
    }
    // Tab goes on to the first of the rows listed now, where the tail stood. Shift+Tab comes
    // from below, so it lists all the rest and goes on to the last of them, as a list that held
    // them all would; the tail then goes.
    const bool back = reason == Qt::BacktabFocusReason;
    const int at = column->layout()->indexOf(this);
    _list(back);
    if (back && column->layout()->indexOf(this) >= 0) {
        // Some of the rest are still on their way: the last of them is not there to go to yet.
        goOnLater(reason);
        return;
    }
    const QWidgetList stops = focusStops(*column);
    QWidget* next = nullptr;
    if (back) {
        next = stops.isEmpty() ? nullptr : stops.back();
    } else {
        // The first of them may be a line that takes no focus, as a passage's reference.
        for (int index = at; index >= 0 && next == nullptr && index < column->layout()->count();
             ++index) {
            const QWidget* row = column->layout()->itemAt(index)->widget();
            const auto found = std::ranges::find_if(
                stops, [row](QWidget* stop) { return row && row->isAncestorOf(stop); });
            next = found == stops.end() ? nullptr : *found;
        }
    }
    if (next != nullptr && next != this) {
        focusStop(*next, event->reason());
    }
}

void ListingTail::goOnLater(Qt::FocusReason reason) {
    QMetaObject::invokeMethod(
        this,
        [this, reason] {
            if (hasFocus()) {
                QFocusEvent again(QEvent::FocusIn, reason);
                focusInEvent(&again);
            }
        },
        Qt::QueuedConnection);
}

int rowsListedAfter(int listed, bool all) {
    constexpr int every = std::numeric_limits<int>::max();
    return all || listed > every - rowsListedPerTurn ? every : listed + rowsListedPerTurn;
}

} // namespace orvel
