/*
 * Opens a dialog with a spinner and a message, waits one zero-length delay, and hands back a
 * BusyDialog with which the caller closes it. The handle does not own the dialog, so close does
 * nothing once the dialog is gone.
 */
#include "screens/get_content/dialogs/busy_dialog.h"

#include "utils/async.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/progress.h"
#include "views/kit/layout/flex_layout.h"

namespace orvel {
namespace {

constexpr int spinnerSize = 24;
constexpr double spinnerStroke = 2;
constexpr int spinnerGap = 16;

} // namespace

QCoro::Task<BusyDialog> BusyDialog::show(Ui ui, QString message) {
    Sheet& dialog = ui.sheets.openDialog({.scrolls = false, .dismissible = false});
    // Back is refused as well: only the work that opened it closes it.
    dialog.onCloseRequest([] {});
    auto* spinner = new ProgressRing({.size = spinnerSize, .thickness = spinnerStroke});
    auto* text = new Label({.text = message, .style = type::bodyLarge});
    dialog.add(padded({0, 16, 0, 8}, row({.spacing = spinnerGap, .align = Align::Center},
                                         {spinner, expanded(text)})));
    // Guards the dialog across the wait: if it is destroyed meanwhile, the result holds null and
    // isOpen is false.
    const QPointer<Sheet> opened(&dialog);
    co_await delay(std::chrono::milliseconds(0));
    co_return BusyDialog(opened.data());
}

void BusyDialog::close() {
    if (_dialog) {
        _dialog->dismiss();
    }
}

} // namespace orvel
