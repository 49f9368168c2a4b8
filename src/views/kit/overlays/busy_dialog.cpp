#include "views/kit/overlays/busy_dialog.h"

#include "utils/async.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/progress.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/overlays/sheet.h"

namespace orvel {
namespace {

/// The spinner and the line that holds it and the text, at one size.
struct BusyLook {
    int ringSize;
    double ringStroke;
    FlexOptions line;
    bool scrolls;
};

BusyLook lookOf(BusyDialogSize size) {
    switch (size) {
    case BusyDialogSize::Compact:
        return {.ringSize = 24,
                .ringStroke = 2,
                .line = {.padding = {0, 16, 0, 8}, .spacing = 16, .align = Align::Center},
                .scrolls = false};
    case BusyDialogSize::Large:
        break;
    }
    return {.ringSize = 32, .ringStroke = 3, .line = {.spacing = 20}, .scrolls = true};
}

} // namespace

BusyDialog::BusyDialog(Sheet* dialog, Label* text) : _dialog(dialog), _text(text) {}

BusyDialog BusyDialog::open(const Ui& ui, const BusyDialogOptions& options) {
    const BusyLook look = lookOf(options.size);
    // Back and a tap outside are refused: only the work that opened it closes it.
    Sheet& dialog = ui.sheets.openDialog({.scrolls = look.scrolls, .dismissible = false});
    dialog.setObjectName(options.name);
    // The dialog takes the focus, so a screen reader tells what runs by its name.
    dialog.setAccessibleName(options.message);
    auto* spinner = new ProgressRing({.size = look.ringSize, .thickness = look.ringStroke});
    auto* text = label(options.message, type::bodyLarge);
    dialog.add(row(look.line, {spinner, expanded(text)}));
    return {&dialog, text};
}

QCoro::Task<BusyDialog> BusyDialog::show(Ui ui, BusyDialogOptions options) {
    const BusyDialog dialog = open(ui, options);
    co_await delay(std::chrono::milliseconds(0));
    co_return dialog;
}

void BusyDialog::setMessage(const QString& message) {
    if (_text) {
        _text->setText(message);
    }
    if (_dialog) {
        _dialog->setAccessibleName(message);
    }
}

QCoro::Task<> BusyDialog::closeAndWait(BusyDialog dialog) {
    const QPointer<Sheet> widget = dialog._dialog;
    dialog.close();
    // The widget is deleted on a later turn of the event loop.
    while (widget) {
        co_await delay(std::chrono::milliseconds(0));
    }
}

bool BusyDialog::isOpen() const {
    return _dialog && _dialog->isOpen();
}

void BusyDialog::close() {
    if (_dialog) {
        _dialog->dismiss();
    }
}

} // namespace orvel
