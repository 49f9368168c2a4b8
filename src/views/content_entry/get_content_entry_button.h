#pragma once

#include "views/kit/controls/button.h"

#include <functional>

namespace orvel {

struct ViewContext;

/// The download button of a stage tab's bar. A dot on it says that the catalogue has content the
/// user has not seen; a press opens the Get Content page on the selected passage's book.
class GetContentEntryButton : public IconButton {
    Q_OBJECT

public:
    /// `afterClosed` runs once the page has closed, as a tab that shows content reloads it.
    GetContentEntryButton(const ViewContext& app, std::function<void()> afterClosed = {});

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void open();
    void followCount();
    void describeBadge();

    const ViewContext& _app;
    std::function<void()> _afterClosed;
    bool _hasNewContent = false;
};

} // namespace orvel
