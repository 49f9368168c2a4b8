/*
 * Folds any number of requests made while the view is hidden into one refresh, which the view's
 * show event sets off.
 */
#include "views/kit/refresher.h"

#include <QEvent>
#include <QScopedValueRollback>
#include <QWidget>

namespace orvel {

Refresher::Refresher(const Ui& ui, QWidget* view, std::function<void()> refresh)
    : QObject(view), _view(view), _refresh(std::move(refresh)) {
    view->installEventFilter(this);
    on(&ui.localization, &Localization::changed);
}

void Refresher::request() {
    _stale = true;
    if (_view->isVisible()) {
        catchUp();
    }
}

bool Refresher::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::Show) {
        catchUp();
    }
    return false;
}

void Refresher::catchUp() {
    if (_running) {
        return;
    }
    const QScopedValueRollback running(_running, true);
    // The flag is cleared before the call, so a request made during `_refresh` leads to another
    // pass, not to recursion.
    while (std::exchange(_stale, false)) {
        _refresh();
    }
}

} // namespace orvel
