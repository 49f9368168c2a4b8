#pragma once

#include "utils/task.h"

#include <functional>

namespace orvel {

/// What the content store does while the install is checked at launch, and when the application
/// becomes active again. The composition root fills in the steps of the services it has; a step
/// left empty is passed over.
struct StartupContent {
    /// The catalogue's first load, its plain copy of old encrypted first. Its failure fails the
    /// check.
    std::function<QCoro::Task<>()> loadCatalog{};
    /// The failures of the next three are ignored.
    std::function<QCoro::Task<>()> recoverInterruptedMove{};
    std::function<QCoro::Task<>()> evaluatePreloadedCard{};
    std::function<QCoro::Task<>()> adoptResourceContent{};
    /// Once the check has passed: the offers and counts that the shell shows.
    std::function<void()> afterCheck{};
    std::function<void()> onResumed{};
};

} // namespace orvel
