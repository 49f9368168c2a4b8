#pragma once

#include "support/ui/ui_driver.h"
#include "views/kit/kit_window.h"
#include "views/kit/overlays/page.h"
#include "views/kit/overlays/snack_bar.h"

namespace orvel::test {

namespace detail {

/// A base, so that the window exists before the driver shows it.
struct OwnedWindow {
    Localization localization;
    KitWindow window{localization};
};

} // namespace detail

/// A window of the kit with a driver, for testing one view. Declare it after what the view uses.
class TestWindow : public detail::OwnedWindow, public UiDriver {
public:
    TestWindow() : UiDriver(window) { show(new QWidget); }

    [[nodiscard]] Ui ui() const { return window.ui(); }
    [[nodiscard]] const AppLocalizations& l10n() const { return localization.l10n(); }
    [[nodiscard]] QString snackBarText() const { return ui().snackBars.currentText(); }

    /// Makes `view` the home screen.
    template <typename T>
    T& show(T* view) {
        ui().pages.setHome(view);
        settle();
        return *view;
    }
};

} // namespace orvel::test
