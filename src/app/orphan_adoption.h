#pragma once

#include "utils/task.h"
#include "views/context/view_context.h"

class QObject;

namespace orvel {

/// Asks whether work that an earlier identity made on this install is the user's own, if there is
/// any. `owner` is what keeps the flow alive.
[[nodiscard]] QCoro::Task<> maybeOfferOrphanAdoption(ViewContext app, const QObject* owner);

} // namespace orvel
