#pragma once

#include "utils/task.h"

class QObject;

namespace orvel {

struct AppScope;

/// Asks whether work that an earlier identity made on this install is the user's own, if there is
/// any. `owner` is what keeps the flow alive.
[[nodiscard]] QCoro::Task<> maybeOfferOrphanAdoption(AppScope app, const QObject* owner);

} // namespace orvel
