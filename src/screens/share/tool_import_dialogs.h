#pragma once

#include "services/share/import_target.h"
#include "utils/task.h"
#include "views/kit/overlays/busy_dialog.h"
#include "views/kit/ui.h"

namespace orvel {

/// Where another tool's takes go: a new project by name, or the one existing project offered;
/// none when cancelled.
[[nodiscard]] QCoro::Task<std::optional<ImportTargetChoice>>
showImportTargetDialog(Ui ui, ImportTargetQuestion question);

/// The text and one Continue button; ends once closed.
[[nodiscard]] QCoro::Task<> showAlreadyImportedDialog(Ui ui, QString text);

/// A dialog with a spinner and the takes done so far, which only its owner closes.
class ToolImportProgress {
public:
    /// Opens the dialog, or updates the one that is open.
    void show(const Ui& ui, int done, int total);
    void hide();

private:
    BusyDialog _dialog;
};

} // namespace orvel
