#pragma once

#include "utils/task.h"

class QObject;

namespace orvel {

struct AppContext;

/// Asks whether work that an earlier identity made on this install is the user's own, if there is
/// any. `owner` is what keeps the flow alive.
[[nodiscard]] QCoro::Task<> maybeOfferOrphanAdoption(AppContext app, const QObject* owner);

} // namespace orvel
