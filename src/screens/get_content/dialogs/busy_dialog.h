#pragma once

#include "utils/task.h"
#include "views/kit/overlays/sheet.h"
#include "views/kit/ui.h"

#include <QPointer>

namespace orvel {

/// A dialog that covers the window while work runs: a spinner and a line of text. Neither a tap
/// outside nor "back" closes it; only `close` does, even when something opened above it.
class BusyDialog {
public:
    /// Ends once the dialog is on screen.
    [[nodiscard]] static QCoro::Task<BusyDialog> show(Ui ui, QString message);

    void close();
    [[nodiscard]] bool isOpen() const { return !_dialog.isNull(); }

private:
    explicit BusyDialog(Sheet* dialog) : _dialog(dialog) {}

    QPointer<Sheet> _dialog;
};

} // namespace orvel
