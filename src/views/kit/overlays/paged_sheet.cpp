/*
 * Turns the pages of a sheet one at a time and keeps a pair of buttons in step. A turn marks the
 * state busy, waits for the page to be left, then moves the index. The buttons start turns and
 * follow `changed`, so both are disabled meanwhile.
 */
#include "views/kit/overlays/paged_sheet.h"

#include "utils/async.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/ui.h"

#include <QScopeGuard>
#include <algorithm>

namespace orvel {

PagedSheetState::PagedSheetState(std::function<int()> pageCount, LeavePage onLeavePage,
                                 QObject* parent)
    : QObject(parent), _pageCount(std::move(pageCount)), _onLeavePage(std::move(onLeavePage)) {}

void PagedSheetState::initPageIndex(int index) {
    // With 3 pages, 5 becomes 2; with none, the inner `max` keeps the upper bound at 0 rather than
    // -1, as `clamp` needs its bounds in order.
    _index = std::clamp(index, 0, std::max(0, _pageCount() - 1));
    emit changed();
}

QCoro::Task<> PagedSheetState::goToPage(int index) {
    if (_busy || index < 0 || index >= _pageCount() || index == _index) {
        co_return;
    }
    setBusy(true);
    // Frees the state on every way out, a thrown failure included, unless it was deleted during
    // the wait.
    const auto release = qScopeGuard([self = QPointer(this)] {
        if (self) {
            self->setBusy(false);
        }
    });
    if (_onLeavePage) {
        co_await guarded(this, _onLeavePage());
    }
    _index = index;
    // Still busy here: `changed` follows from the guard, once the index is new.
    emit pageChanged(index);
}

void PagedSheetState::setBusy(bool busy) {
    _busy = busy;
    emit changed();
}

PagerButtons::PagerButtons(Callback onPrevious, Callback onNext)
    : _previous(new IconButton({.icon = Icon::ChevronLeft, .onTap = std::move(onPrevious)})),
      _next(new IconButton({.icon = Icon::ChevronRight, .onTap = std::move(onNext)})) {
    setLayout(row({_previous, _next}));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    onLanguageOnceShown(this, [this](const AppLocalizations& l10n) {
        _previous->setTooltip(l10n.previousSection());
        _next->setTooltip(l10n.nextSection());
    });
}

// Both callbacks hold `state` by reference, so it must outlive any tap on the buttons.
PagerButtons::PagerButtons(PagedSheetState& state)
    : PagerButtons([&state] { launch(state.goToPage(state.pageIndex() - 1)); },
                   [&state] { launch(state.goToPage(state.pageIndex() + 1)); }) {
    const auto follow = [this, &state] {
        setEnabledSides(state.canGoPrevious(), state.canGoNext());
    };
    connect(&state, &PagedSheetState::changed, this, follow);
    follow();
}

void PagerButtons::setColor(const QColor& color) {
    _previous->setColor(color);
    _next->setColor(color);
}

void PagerButtons::setEnabledSides(bool previous, bool next) {
    _previous->setEnabled(previous);
    _next->setEnabled(next);
}

} // namespace orvel
