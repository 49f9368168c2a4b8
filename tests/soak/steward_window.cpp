/*
 * Drives the window for the soak flows by polling its state, clicking controls by name and
 * reporting progress. Clicks that may come too early go through `clickWhenReady`, which throws by
 * way of `require` when the control never becomes ready. Waits whose result goes to `std::ignore`
 * only give the window time, and the flow goes on either way.
 */
#include "soak/steward_window.h"

#include "app/app_scope.h"
#include "support/ui/ui_driver.h"
#include "support/waiting.h"
#include "utils/literals.h"
#include "views/kit/controls/button.h"
#include "views/kit/overlays/snack_bar.h"

#include <iostream>
#include <stdexcept>

namespace orvel::test {

using namespace std::chrono_literals;

void require(bool holds, const char* what) {
    if (!holds) {
        throw std::runtime_error(std::string("Waited in vain for ") + what);
    }
}

StewardWindow::StewardWindow(const AppScope& app, const UiDriver& ui, Journal& journal,
                             std::function<void(const char*)> onStep)
    : _app(app), _ui(ui), _journal(journal), _onStep(std::move(onStep)) {}

void StewardWindow::openTab(const QString& name) const {
    // A take whose recovery was put off may be offered again at any turn.
    const QString recover = u"pending_take_recover"_s;
    // Each pass checks again, so an offer that outlasts its wait is clicked once more; after five
    // passes the tab is clicked regardless.
    for (int offers = 0; offers < 5 && _ui.shows(recover); ++offers) {
        clickWhenReady(recover, "recover");
        std::ignore = _ui.waitForGone(recover);
    }
    _ui.click(name);
    _ui.settle();
}

void StewardWindow::close(const QString& shown) const {
    // Gives up silently after three presses, so `shown` may still be open on return.
    for (int presses = 0; presses < 3 && _ui.shows(shown); ++presses) {
        _ui.goBack();
        std::ignore = _ui.waitForGone(shown);
    }
}

// The predicate also sees the empty text of no snack bar, and must reject it unless that counts as
// an answer.
bool StewardWindow::waitForSnackBar(const std::function<bool(const QString&)>& isAnswer) const {
    return waitUntil([&] { return isAnswer(_app.ui.snackBars.currentText()); }, answerTimeout);
}

void StewardWindow::clickWhenReady(const QString& name, const char* step) const {
    // A snack bar lies over the bottom of the window, and would take the click.
    std::ignore = waitUntil([this] { return _app.ui.snackBars.currentText().isEmpty(); }, 10s);
    // Looks the control up afresh on each poll; one that is no `ButtonBase` needs only to be
    // enabled.
    const bool isReady = waitUntil([&] {
        const QWidget* control = _ui.tryFind(name);
        const auto* button = dynamic_cast<const ButtonBase*>(control);
        return control && control->isEnabled() && !(button && button->isBusy());
    });
    if (!isReady) {
        std::cout << "UNREADY " << qUtf8Printable(name)
                  << ", among: " << qUtf8Printable(_ui.visibleTexts().join(u" | "_s)) << std::endl;
    }
    require(isReady, "a button to be ready");
    // Reported before the click, so the step is already known if the click fails.
    if (step) {
        _onStep(step);
    }
    _ui.click(name);
}

void StewardWindow::acknowledge() const {
    _journal.acknowledge();
    _onStep("acknowledged");
}

void StewardWindow::did(const char* what, const QString& detail) const {
    std::cout << "DID " << what << ' ' << qUtf8Printable(detail) << std::endl;
}

} // namespace orvel::test
