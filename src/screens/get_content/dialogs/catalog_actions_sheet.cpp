/*
 * Puts together the list of catalogue actions that fits the current state and shows it as an
 * action sheet. The byte counts and the busy state are read once, when the list is built, so an
 * open sheet does not follow later changes.
 */
#include "screens/get_content/dialogs/catalog_actions_sheet.h"

#include "models/content/catalog_rules.h"
#include "services/get_content/content_removal.h"
#include "services/get_content/content_transfers.h"
#include "utils/async.h"
#include "views/kit/overlays/action_sheet.h"
#include "views/kit/theme/colors.h"

namespace orvel {

void showCatalogActions(Ui ui, QObject* owner, StoredContentBytes stored,
                        const std::shared_ptr<ContentTransfers>& transfers,
                        const std::shared_ptr<ContentRemoval>& removal,
                        const CatalogActionHooks& hooks) {
    const AppLocalizations& l10n = ui.l10n();
    const qint64 installedBytes = stored.installedBytes;
    const qint64 cachedBytes = stored.cachedBytes;

    // The actions hold shared pointers to the services and copies of the hooks, so they do not
    // depend on the caller's references.
    QList<SheetAction> actions{
        {.icon = Icon::FolderOpen,
         .label = l10n.importFromFileTitle(),
         .detail = l10n.importFromFileHint(),
         .action = [transfers] { launch(transfers->pickAndImport()); },
         .enabled = !transfers->isBusy()},
        {.icon = Icon::Link,
         .label = l10n.generateDownloadLinks(),
         .action = hooks.generateDownloadLinks},
    };
    if (hooks.refresh) {
        actions.append(
            {.icon = Icon::Refresh, .label = l10n.refreshCatalog(), .action = hooks.refresh});
    }
    // Offered for either kind of storage, with the sum of both. With nothing installed and 5 MB
    // cached, this row and the next both appear, each showing 5 MB.
    if (installedBytes + cachedBytes > 0) {
        actions.append({.icon = Icon::Delete,
                        .label = l10n.removeAllContentAction(),
                        .detail = formatContentBytes(installedBytes + cachedBytes),
                        .color = colors::error,
                        .action = [removal] { launch(removal->confirmRemoveAllContent()); }});
    }
    // Shows the cached bytes alone, as the installed bundles are not part of this offer.
    if (cachedBytes > 0) {
        actions.append({.icon = Icon::HeadsetOff,
                        .label = l10n.freeUpSpaceAction(),
                        .detail = formatContentBytes(cachedBytes),
                        .color = colors::error,
                        .action = [removal] { launch(removal->confirmFreeUpSpace()); }});
    }
    launch(showActionSheet(ui, owner, actions));
}

} // namespace orvel
