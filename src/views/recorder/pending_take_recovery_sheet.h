#pragma once

#include "services/recording/pending_take_recovery_service.h"
#include "views/kit/ui.h"

namespace orvel {

enum class PendingTakeRecoveryChoice { recover, discard };

struct PendingTakeOffer {
    /// None when the sheet was dismissed, which leaves the take for another time.
    std::optional<PendingTakeRecoveryChoice> choice;
    PendingTake take;
};

/// Asks what is to become of a recording that was never saved.
[[nodiscard]] QCoro::Task<std::optional<PendingTakeRecoveryChoice>>
showPendingTakeRecoverySheet(const Ui& ui);

/// Asks about the take that an earlier run left unsaved. None when there is no such take, or it
/// turns out to be stored after all. Ends by `Cancelled` when `owner` dies before it has asked.
[[nodiscard]] QCoro::Task<std::optional<PendingTakeOffer>>
offerPendingTakeIfNeeded(Ui ui, const QObject* owner, PendingTakeRecoveryService service,
                         ReferenceTest isReferenced,
                         std::function<bool(const PendingTake&)> isAlreadySaved);

} // namespace orvel
