/*
 * Puts a recovery's questions to the user in sheets and reports what went wrong. Both question
 * methods open a sheet, remember it in `_question` and return the task for its result, so that
 * `withdrawQuestion()` can dismiss the one opened last.
 */
#include "screens/welcome/recovery_prompts.h"

#include "screens/welcome/recovery_project_sheet.h"
#include "views/import_failure/import_failure.h"
#include "views/kit/overlays/sheet.h"
#include "views/kit/overlays/snack_bar.h"
#include "views/recovery/recovery_qr_sheets.h"

namespace orvel {

QCoro::Task<std::optional<QStringList>>
SheetRecoveryPrompts::chooseProjects(RecoveryPackageIndex index) {
    Sheet& sheet = showRecoveryProjectSheet(_ui, std::move(index));
    _question = &sheet;
    return sheet.result<QStringList>();
}

QCoro::Task<std::optional<RecoveryPayload>> SheetRecoveryPrompts::askForRecoveryCode() {
    Sheet& sheet = openRecoveryQrImportSheet(_ui);
    _question = &sheet;
    return sheet.result<RecoveryPayload>();
}

// `_question` is a QPointer and reads null once its sheet is deleted, so a withdrawal that comes
// after the answer finds nothing to dismiss and does no harm.
void SheetRecoveryPrompts::withdrawQuestion() {
    if (_question) {
        _question->dismiss();
    }
}

void SheetRecoveryPrompts::showFileNotOnDevice() {
    if (_view) {
        _ui.snackBars.show(_ui.l10n().importFileNotOnDevice());
    }
}

void SheetRecoveryPrompts::showRecoveryFailure(const std::exception_ptr& error, bool keptProjects) {
    // Once projects came back the first run has ended: the window's bar outlives the screen.
    if (keptProjects) {
        _ui.snackBars.showError(_ui.l10n().welcomeRecoverFailed());
        return;
    }
    presentImportFailure(_ui, _view, error, _ui.l10n().welcomeRecoverFailed());
}

} // namespace orvel
