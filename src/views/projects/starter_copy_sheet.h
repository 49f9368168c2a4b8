#pragma once

#include "services/bundles/starter/starter_bundle_service.h"
#include "utils/task.h"
#include "views/kit/ui.h"

#include <optional>

namespace orvel {

/// Asks what to do with a starter whose project, named `title` as it is stored, is already here.
/// None when the sheet is dismissed.
[[nodiscard]] QCoro::Task<std::optional<StarterExistingCopyChoice>>
showStarterExistingCopySheet(Ui ui, QString title);

} // namespace orvel
