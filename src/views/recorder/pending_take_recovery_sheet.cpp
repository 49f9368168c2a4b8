/*
 * Opens a sheet with two answers and gives back the task that yields the chosen one. It is a plain
 * function and not a coroutine, so the sheet is open and filled by the time it returns, and no
 * coroutine frame here holds on to the `ui` reference.
 */
#include "views/recorder/pending_take_recovery_sheet.h"

#include "utils/literals.h"
#include "views/kit/overlays/sheet.h"

namespace orvel {

QCoro::Task<std::optional<PendingTakeAnswer>> showPendingTakeRecoverySheet(const Ui& ui) {
    const AppLocalizations& l10n = ui.l10n();
    Sheet& sheet = ui.sheets.open({.padding = {16, 0, 16, 16}, .spacing = 8});
    // Sets the size and the tap for both answers, overwriting those fields in the options passed
    // in. The tap finishes the sheet with the same type that result() asks for below.
    const auto addChoice = [&sheet](PendingTakeAnswer choice, ButtonOptions options) {
        options.height = 56;
        options.iconSize = 24;
        options.fullWidth = true;
        options.onTap = [&sheet, choice] { sheet.finish(choice); };
        return sheet.add<Button>(std::move(options));
    };

    sheet.setAccessibleName(l10n.pendingTakeUnsaved());
    sheet.add(padded({0, 0, 0, 8}, label(l10n.pendingTakeUnsaved(), type::titleSmall.bold(), 2)));
    Button* recover = addChoice(PendingTakeAnswer::recover,
                                {.text = l10n.pendingTakeRecoverButton(), .icon = Icon::Save});
    recover->setObjectName("pending_take_recover"_L1);
    // Enter keeps the take: the answer that loses nothing.
    sheet.setPrimaryAction(recover);
    addChoice(PendingTakeAnswer::discard, {.text = l10n.pendingTakeDiscardButton(),
                                           .icon = Icon::DeleteOutline,
                                           .kind = ButtonKind::Outlined,
                                           .color = colors::error})
        ->setObjectName("pending_take_discard"_L1);
    return sheet.result<PendingTakeAnswer>();
}

} // namespace orvel
