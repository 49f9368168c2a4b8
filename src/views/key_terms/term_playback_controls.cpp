/*
 * Creates the player for a term's audio and turns its failure signals into snack bar messages.
 */
#include "views/key_terms/term_playback_controls.h"

#include "providers/orvel_app_state.h"
#include "views/key_terms/key_terms_context.h"
#include "views/kit/overlays/snack_bar.h"

namespace orvel {

void reportTermPlaybackFailures(const Ui& ui, TermAudioPlayback& playback) {
    // The player is also the connection's context, so the connection ends with it. The lambda
    // keeps its own copy of `ui`.
    QObject::connect(&playback, &TermAudioPlayback::audioMissing, &playback,
                     [ui] { ui.snackBars.show(ui.l10n().projectKeyTermAudioMissing()); });
    QObject::connect(&playback, &TermAudioPlayback::playFailed, &playback,
                     [ui] { ui.snackBars.show(ui.l10n().mediaPlayFailed()); });
}

TermAudioPlayback& createTermPlayback(const KeyTermsContext& app, QObject* sheetOrPage,
                                      const QString& ownerId) {
    auto* playback = new TermAudioPlayback(app.playback, ownerId, app.termAudioFolders);
    // The parent deletes the player, so the returned reference must not be used after
    // `sheetOrPage` is gone.
    playback->setParent(sheetOrPage);
    reportTermPlaybackFailures(app.ui, *playback);
    return *playback;
}

} // namespace orvel
