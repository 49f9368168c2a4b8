#pragma once

#include "utils/task.h"

#include <QString>

#include <optional>

namespace orvel {

struct AppContext;

/// Lists every project and collection, to switch between them and to manage them. Gives the id of
/// the project that the user switched to, if any; it need not be awaited.
QCoro::Task<std::optional<QString>> showProjectSelectorSheet(const AppContext& app);

} // namespace orvel
