/*
 * Answers a glossary transfer by passing each call on to the shared view helpers with the page's
 * Ui and widget. The widget is held as a QPointer, so isShown() turns false once it is destroyed,
 * while say() needs only the Ui.
 */
#include "screens/key_terms/glossary_transfer_dialogs.h"

#include "l10n/app_localizations.h"
#include "views/file_delivery/sheet_delivery_view.h"
#include "views/import_failure/import_failure.h"
#include "views/kit/overlays/snack_bar.h"
#include "views/kit/ui.h"

namespace orvel {

GlossaryTransferDialogs::GlossaryTransferDialogs(const Ui& ui, QWidget* view)
    : _ui(ui), _view(view) {}

std::shared_ptr<DeliveryView> GlossaryTransferDialogs::deliveryView() {
    return deliveryViewFor(_ui, _view);
}

void GlossaryTransferDialogs::say(const QString& text) {
    _ui.snackBars.show(text);
}

void GlossaryTransferDialogs::showImportFailure(const std::exception_ptr& error) {
    presentImportFailure(_ui, _view, error, _ui.l10n().glossaryImportFailed());
}

QString GlossaryTransferDialogs::importFailureText(const std::exception_ptr& error) const {
    return importFailureMessage(error, _ui.l10n(), _ui.l10n().glossaryImportFailed());
}

} // namespace orvel
