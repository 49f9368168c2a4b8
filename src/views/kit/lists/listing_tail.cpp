#include "views/kit/lists/listing_tail.h"

#include "l10n/app_localizations.h"
#include "views/kit/input/focus_order.h"
#include "views/kit/ui.h"

#include <QFocusEvent>
#include <QLayout>
#include <QMetaObject>

#include <limits>
#include <ranges>

namespace orvel {

ListingTail::ListingTail(std::function<void(bool all)> list, Leads leads)
    : _list(std::move(list)), _leads(leads) {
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
        // listed once that is done, and the keyboard goes on into them as from the rows listed.
        goOnLater(_leads == Leads::yes ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        return;
    }
    QWidget* column = parentWidget();
    if (column == nullptr || column->layout() == nullptr) {
        return;
    }
    // The keyboard coming from the rows listed goes on to the nearest of those listed now, where
    // the tail stood: Tab below the rows, Shift+Tab above those of a list read from its end. Coming
    // from beyond the list, it lists all the rest and goes on to the farthest of them, as a list
    // that held them all would; the tail then goes.
    const bool leads = _leads == Leads::yes;
    const bool all = (reason == Qt::BacktabFocusReason) != leads;
    const int at = column->layout()->indexOf(this);
    // The row after a leading tail keeps its place as rows come before it.
    const QLayoutItem* after = leads ? column->layout()->itemAt(at + 1) : nullptr;
    const QWidget* afterRow = after ? after->widget() : nullptr;
    _list(all);
    if (all && column->layout()->indexOf(this) >= 0) {
        // Some of the rest are still on their way: the last of them is not there to go to yet.
        goOnLater(reason);
        return;
    }
    const QWidgetList stops = focusStops(*column);
    QWidget* next = nullptr;
    if (all) {
        next = stops.isEmpty() ? nullptr : (leads ? stops.front() : stops.back());
    } else {
        next = firstStopListed(stops, afterRow ? column->layout()->indexOf(afterRow) : at);
    }
    if (next != nullptr && next != this) {
        focusStop(*next, event->reason());
    }
}

QWidget* ListingTail::firstStopListed(const QWidgetList& stops, int from) const {
    const QLayout& rows = *parentWidget()->layout();
    const bool leads = _leads == Leads::yes;
    // The first of them may be a line that takes no focus, as a passage's reference.
    for (int index = leads ? from - 1 : from; index >= 0 && index < rows.count();
         index += leads ? -1 : 1) {
        const QWidget* row = rows.itemAt(index)->widget();
        const auto inRow = [row](QWidget* stop) { return row && row->isAncestorOf(stop); };
        if (!leads) {
            if (const auto found = std::ranges::find_if(stops, inRow); found != stops.end()) {
                return *found;
            }
        } else if (const auto found = std::ranges::find_if(stops | std::views::reverse, inRow);
                   found != std::ranges::rend(stops)) {
            return *found;
        }
    }
    return nullptr;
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

int rowsListedAfter(int listed, bool all, int step) {
    constexpr int every = std::numeric_limits<int>::max();
    return all || listed > every - step ? every : listed + step;
}

} // namespace orvel
