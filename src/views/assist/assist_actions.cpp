/*
 * Lists the actions for an assistant's answer and hands them to an action sheet, whose task is
 * returned as it is.
 */
#include "views/assist/assist_actions.h"

#include "views/kit/overlays/action_sheet.h"
#include "views/kit/overlays/snack_bar.h"

namespace orvel {

QCoro::Task<> showAssistActions(const Ui& ui, QObject* owner, const QString& plainText,
                                std::function<void()> regenerate) {
    const AppLocalizations& l10n = ui.l10n();
    // The copy action captures by value, because it may run after this call has returned and its
    // reference parameters are gone.
    QList<SheetAction> actions{{.icon = Icon::ContentCopy,
                                .label = l10n.copyButton(),
                                .action = [ui, plainText] { copyToClipboard(ui, plainText); }}};
    if (regenerate) {
        actions.append({.icon = Icon::Refresh,
                        .label = l10n.assistRegenerate(),
                        .action = std::move(regenerate)});
    }
    return showActionSheet(ui, owner, actions);
}

} // namespace orvel
