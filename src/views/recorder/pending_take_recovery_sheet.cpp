#include "views/recorder/pending_take_recovery_sheet.h"

#include "utils/async.h"
#include "utils/literals.h"
#include "views/kit/overlays/sheet.h"

namespace orvel {

QCoro::Task<std::optional<PendingTakeRecoveryChoice>> showPendingTakeRecoverySheet(const Ui& ui) {
    const AppLocalizations& l10n = ui.l10n();
    Sheet& sheet = ui.sheets.open({.padding = {16, 0, 16, 16}, .spacing = 8});
    const auto addChoice = [&sheet](PendingTakeRecoveryChoice choice, ButtonOptions options) {
        options.height = 56;
        options.iconSize = 24;
        options.fullWidth = true;
        options.onTap = [&sheet, choice] { sheet.finish(choice); };
        return sheet.add<Button>(std::move(options));
    };

    sheet.setAccessibleName(l10n.pendingTakeUnsaved());
    sheet.add(padded({0, 0, 0, 8}, label(l10n.pendingTakeUnsaved(), type::titleSmall.bold(), 2)));
    addChoice(PendingTakeRecoveryChoice::recover,
              {.text = l10n.pendingTakeRecoverButton(), .icon = Icon::Save})
        ->setObjectName("pending_take_recover"_L1);
    addChoice(PendingTakeRecoveryChoice::discard, {.text = l10n.pendingTakeDiscardButton(),
                                                   .icon = Icon::DeleteOutline,
                                                   .kind = ButtonKind::Outlined,
                                                   .color = colors::error})
        ->setObjectName("pending_take_discard"_L1);
    return sheet.result<PendingTakeRecoveryChoice>();
}

QCoro::Task<std::optional<PendingTakeOffer>>
offerPendingTakeIfNeeded(Ui ui, const QObject* owner, PendingTakeRecoveryService service,
                         ReferenceTest isReferenced,
                         std::function<bool(const PendingTake&)> isAlreadySaved) {
    auto take = co_await guarded(owner, service.loadRecoverable(isReferenced));
    while (take && isAlreadySaved(*take)) {
        co_await guarded(owner, service.clearMarker());
        const auto saved = std::move(take);
        take = co_await guarded(owner, service.loadRecoverable(isReferenced));
        if (take == saved) {
            // The marker cannot be deleted.
            take.reset();
        }
    }
    if (!take) {
        co_return std::nullopt;
    }
    const auto choice = co_await showPendingTakeRecoverySheet(ui);
    co_return PendingTakeOffer{choice, *take};
}

} // namespace orvel
