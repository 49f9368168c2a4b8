#pragma once

#include "utils/task.h"
#include "views/kit/controls/button.h"

#include <QObject>

namespace orvel {

/// Which page of a paged sheet shows, and whether it is busy leaving one.
class PagedSheetState : public QObject {
    Q_OBJECT

public:
    using LeavePage = std::function<QCoro::Task<>()>;

    /// `onLeavePage` is awaited before each turn; when it fails, the page stays.
    explicit PagedSheetState(std::function<int()> pageCount, LeavePage onLeavePage = {},
                             QObject* parent = nullptr);

    /// The page to start on, or the nearest one there is.
    void initPageIndex(int index);
    [[nodiscard]] int pageIndex() const { return _index; }
    [[nodiscard]] bool isBusy() const { return _busy; }
    [[nodiscard]] bool canGoPrevious() const { return !_busy && _index > 0; }
    [[nodiscard]] bool canGoNext() const { return !_busy && _index < _pageCount() - 1; }

    /// Ignored while busy, and for the current page or one that does not exist.
    [[nodiscard]] QCoro::Task<> goToPage(int index);

signals:
    void pageChanged(int index);
    /// The page or the busy state.
    void changed();

private:
    void setBusy(bool busy);

    std::function<int()> _pageCount;
    LeavePage _onLeavePage;
    int _index = 0;
    bool _busy = false;
};

/// The previous and next buttons of a paged sheet.
class PagerButtons : public QWidget {
    Q_OBJECT

public:
    PagerButtons(Callback onPrevious, Callback onNext);
    /// Turns the pages of `state` and follows it.
    explicit PagerButtons(PagedSheetState& state);

    void setEnabledSides(bool previous, bool next);
    /// Of both icons, as white over a dark picture.
    void setColor(const QColor& color);

private:
    IconButton* _previous;
    IconButton* _next;
};

} // namespace orvel
