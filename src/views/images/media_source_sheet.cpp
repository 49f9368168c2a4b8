/*
 * Opens an action sheet with one entry for audio and one for a picture, and returns without
 * waiting; each callback is moved into its entry.
 */
#include "views/images/media_source_sheet.h"

#include "utils/async.h"
#include "views/kit/overlays/action_sheet.h"

namespace orvel {

void showMediaSourceSheet(const Ui& ui, QObject* owner, Callback onAudio, Callback onImage) {
    const AppLocalizations& l10n = ui.l10n();
    launch(showActionSheet(
        ui, owner,
        {{.icon = Icon::LibraryMusic, .label = l10n.uploadAudio(), .action = std::move(onAudio)},
         {.icon = Icon::Image, .label = l10n.uploadImage(), .action = std::move(onImage)}}));
}

} // namespace orvel
