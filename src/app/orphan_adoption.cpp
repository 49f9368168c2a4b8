/*
 * Waits for the first screen's data, then asks whether takes under orphaned author fingerprints
 * are the user's own, and credits them on a yes. The fingerprints are collected before the
 * question, and the same list is adopted after it. Each wait is guarded by the owner.
 */
#include "app/orphan_adoption.h"

#include "providers/orvel_app_state.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "utils/async.h"
#include "views/kit/overlays/sheet.h"

namespace orvel {
namespace {

QCoro::Task<std::optional<bool>> askWhoseWork(const Ui& ui) {
    const AppLocalizations& l10n = ui.l10n();
    Sheet& dialog = ui.sheets.openDialog({.title = l10n.adoptWorkTitle(),
                                          .message = l10n.adoptWorkBody(),
                                          .icon = Icon::Fingerprint,
                                          .iconSize = 48});
    const auto addAnswer = [&dialog](const QString& text, ButtonKind kind, bool answer) {
        dialog.addAction(
            {.text = text, .kind = kind, .height = 48, .minWidth = 64, .onTap = [&dialog, answer] {
                 dialog.finish(answer);
             }});
    };
    addAnswer(l10n.adoptWorkDismiss(), ButtonKind::Text, false);
    addAnswer(l10n.adoptWorkConfirm(), ButtonKind::Filled, true);
    return dialog.result<bool>();
}

} // namespace

QCoro::Task<> maybeOfferOrphanAdoption(ViewContext app, const QObject* owner) {
    co_await guarded(owner, app.state.awaitFirstScreenLoad());
    // A pending import ends the flow here, without a question.
    if (app.state.settings().pendingImport()) {
        co_return;
    }
    const QStringList orphans = app.state.takes().orphanedAuthorFingerprints();
    // Only an explicit true goes on: false and an empty optional both compare unequal to it, so a
    // dialog that yields no answer adopts nothing.
    if (!orphans.isEmpty() && co_await guarded(owner, askWhoseWork(app.ui)) == true) {
        // The comments are credited too, so they must have been read.
        co_await guarded(owner, app.state.awaitInitialLoad());
        app.state.adoptOrphanedContent({orphans.begin(), orphans.end()});
    }
}

} // namespace orvel
