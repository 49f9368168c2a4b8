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
    /// The failures of the next three are ignored. True when a move of the content was taken
    /// back, which the user is told.
    std::function<QCoro::Task<bool>()> recoverInterruptedMove{};
    /// Puts right the bundle installs that a crash cut short, once the root is settled.
    std::function<QCoro::Task<>()> settleInterruptedInstalls{};
    std::function<QCoro::Task<>()> evaluatePreloadedCard{};
    /// Once the stored records are read: takes back what imports cut short by a crash had made.
    /// True when there was such an import, which the user is told. Its failure is ignored.
    std::function<QCoro::Task<bool>()> recoverInterruptedImports{};
    /// As soon as the first screen's records are read, beside the rest of the check: starts the
    /// work of that screen that takes long, so that the screen is ready sooner once it is made.
    std::function<void()> prepareFirstScreen{};
};

} // namespace orvel
