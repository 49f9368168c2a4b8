#include "screens/key_terms/glossary_transfer_dialogs.h"

#include "l10n/app_localizations.h"
#include "views/file_delivery/sheet_delivery_view.h"
#include "views/import_failure/import_failure.h"
#include "views/key_terms/key_terms_context.h"
#include "views/kit/overlays/snack_bar.h"

namespace orvel {

GlossaryTransferServices glossaryTransferServices(const KeyTermsContext& app) {
    return {.state = app.state,
            .localization = app.ui.localization,
            .clock = app.clock,
            .folders = app.folders,
            .fileDialogs = app.fileDialogs,
            .fileDelivery = app.fileDelivery,
            .termAudioFolders = app.termAudioFolders,
            .makeBundles = app.makeBundles};
}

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
