#pragma once

#include "services/recording/pending_take_recovery_service.h"
#include "views/kit/ui.h"

namespace orvel {

/// Asks what is to become of a recording that was never saved. None when the sheet was
/// dismissed, which leaves the take for another time.
[[nodiscard]] QCoro::Task<std::optional<PendingTakeAnswer>>
showPendingTakeRecoverySheet(const Ui& ui);

} // namespace orvel
