#pragma once

#include "utils/task.h"

#include <functional>

namespace orvel {

/// What the content store does while the install is checked at launch, in this order. The
/// composition root fills in the steps of the services it has; a step left empty is passed over.
struct StartupContent {
    /// The catalogue's first load, its plain copy of old encrypted first. Its failure fails the
    /// check.
    std::function<QCoro::Task<>()> loadCatalog{};
    /// The failures of the next three are ignored.
    std::function<QCoro::Task<>()> recoverInterruptedMove{};
    /// Puts right the bundle installs that a crash cut short, once the root is settled.
    std::function<QCoro::Task<>()> settleInterruptedInstalls{};
    std::function<QCoro::Task<>()> evaluatePreloadedCard{};
};

} // namespace orvel
