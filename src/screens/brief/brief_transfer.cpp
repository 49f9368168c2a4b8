/*
 * Copies, exports and imports the active project's brief, turning the outcomes that the user needs
 * to hear of into snack bar messages. Each coroutine holds its own copy of the context and a weak
 * pointer to its owner, since both are needed again after a wait.
 */
#include "services/assist/brief_transfer.h"
#include "l10n/app_localizations.h"
#include "models/assist/translation_brief.h"
#include "platform/desktop/file_dialogs.h"
#include "providers/assist/assist_store.h"
#include "providers/orvel_app_state.h"
#include "screens/brief/brief_reading.h"
#include "screens/brief/brief_view_screen.h"
#include "services/file_delivery/file_delivery.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "views/file_delivery/sheet_delivery_view.h"
#include "views/kit/overlays/snack_bar.h"

namespace orvel {

QCoro::Task<> copyBrief(BriefContext app, QPointer<QObject> owner) {
    const auto brief = app.state.assist().activeBrief();
    // Without an active brief there is nothing to copy, and the call ends silently.
    if (!brief) {
        co_return;
    }
    const QString text = co_await guarded(owner, briefCopiedText(*brief, app.l10n()));
    app.fileDelivery.shareTextOrCopy(*deliveryViewFor(app.ui, owner), text,
                                     app.l10n().briefCopiedMessage());
}

QCoro::Task<> exportBrief(BriefContext app, QPointer<QObject> owner) {
    const BriefExportOutcome outcome = co_await guarded(
        owner, exportActiveBrief(app.briefExport, deliveryViewFor(app.ui, owner), owner));
    // Only an undelivered export clears the snack bars before the failure message, which it shares
    // with a failed one. Other outcomes show nothing here.
    if (outcome == BriefExportOutcome::undelivered) {
        app.ui.snackBars.clear();
    }
    if (outcome == BriefExportOutcome::undelivered || outcome == BriefExportOutcome::failed) {
        app.ui.snackBars.show(app.l10n().exportFailed());
    }
}

QCoro::Task<> importBrief(BriefContext app, QPointer<QObject> owner) {
    const PickedFiles picked =
        co_await app.fileDialogs.pickFilesSafely(pickExtensionFilter({u"json"_s}));
    // The picker is awaited without `guarded`, so the owner is checked by hand before anything is
    // shown or imported.
    if (!owner) {
        co_return;
    }
    const AppLocalizations& l10n = app.l10n();
    // Tested before the empty list, so that such a pick gets its message even if it brought no
    // path.
    if (picked.notOnDevice) {
        app.ui.snackBars.show(l10n.importFileNotOnDevice());
        co_return;
    }
    if (picked.paths.isEmpty()) {
        co_return;
    }
    // Only the first path is imported, whatever the number picked.
    switch (co_await importBriefFile(app.state, picked.paths.first(), l10n.briefImportReason(),
                                     owner)) {
    case BriefImportOutcome::invalid:
        app.ui.snackBars.show(l10n.briefImportInvalidMessage());
        break;
    case BriefImportOutcome::belowFloor:
        app.ui.snackBars.show(l10n.briefImportBelowFloorMessage());
        break;
    case BriefImportOutcome::imported:
        app.ui.snackBars.show(l10n.briefImportedMessage());
        break;
    case BriefImportOutcome::notYetSaved:
        // The window already says that the latest changes are not saved yet.
    case BriefImportOutcome::refused:
        // Or the project became one that is shared with the user while the file was chosen: the
        // screen shows its brief as read-only by now.
        break;
    }
}

} // namespace orvel
