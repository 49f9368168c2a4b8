/*
 * Offers removal and export for a group of entries, with rows chosen by what the entries have on
 * the device. The removal service first sorts the entries into an offer, and the rows are built
 * from that. The row closures hold the services weakly, so an open sheet does not keep them alive
 * and a tap does nothing once they are gone.
 */
#include "screens/get_content/dialogs/remove_entries_sheet.h"

#include "services/get_content/content_removal.h"
#include "services/get_content/content_transfers.h"
#include "utils/async.h"
#include "views/kit/overlays/action_sheet.h"
#include "views/kit/theme/colors.h"

namespace orvel {
namespace {

/// Export, removal and, when one of them has book audio, removal of the audio alone.
QList<SheetAction> onDeviceActions(const AppLocalizations& l10n,
                                   const std::weak_ptr<ContentRemoval>& removal,
                                   const std::weak_ptr<ContentTransfers>& transfers,
                                   const RemovalOffer& offer, const QString& title) {
    // A copy that the closures copy in turn, since the offer is a local of the caller and is gone
    // by the time a row is tapped.
    const QList<CatalogEntry> onDevice = offer.onDevice;
    QList<SheetAction> actions;
    actions.append(
        {.icon = Icon::Share, .label = l10n.exportForTransfer(), .action = [transfers, onDevice] {
             if (const auto exports = transfers.lock()) {
                 launch(
                     exports->exportEntries(onDevice, ContentTransfers::exportLabelFor(onDevice)));
             }
         }});
    // Passes on the entries as they were when the sheet opened; the offer is not worked out again
    // at the tap.
    actions.append({.icon = Icon::Delete,
                    .label = l10n.removeAction(),
                    .color = colors::error,
                    .action = [removal, onDevice, title] {
                        if (const auto self = removal.lock()) {
                            launch(self->confirmRemoveEntries(onDevice, title));
                        }
                    }});
    // One entry with audio is enough for this row, and the whole list is passed on, including
    // entries that may have none.
    if (offer.anyAudio) {
        actions.append({.icon = Icon::HeadsetOff,
                        .label = l10n.removeAudioAction(),
                        .color = colors::error,
                        .action = [removal, onDevice] {
                            if (const auto self = removal.lock()) {
                                launch(self->confirmRemoveAudio(onDevice));
                            }
                        }});
    }
    return actions;
}

} // namespace

void showRemoveEntriesSheet(Ui ui, QWidget* page, const std::shared_ptr<ContentRemoval>& removal,
                            const std::shared_ptr<ContentTransfers>& transfers,
                            const QList<CatalogEntry>& entries, const QString& title) {
    const RemovalOffer offer = removal->removalOffer(entries);
    // Returns before a sheet is opened, so the user never sees one without rows.
    if (offer.isEmpty()) {
        return;
    }
    const std::weak_ptr<ContentRemoval> weak = removal;
    QList<SheetAction> actions;
    if (!offer.onDevice.isEmpty()) {
        actions = onDeviceActions(ui.l10n(), weak, transfers, offer, title);
    }
    // Independent of the entries on the device: when media is all there is, this is the sheet's
    // one row.
    if (!offer.media.isEmpty()) {
        actions.append({.icon = Icon::HideImage,
                        .label = ui.l10n().removeMediaAction(),
                        .color = colors::error,
                        .action = [weak, media = offer.media] {
                            if (const auto self = weak.lock()) {
                                launch(self->confirmRemoveMedia(media));
                            }
                        }});
    }
    launch(showActionSheet(ui, page, actions, title));
}

} // namespace orvel
