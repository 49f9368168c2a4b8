#pragma once

#include "utils/task.h"

#include <QString>

#include <optional>

namespace orvel {

struct Ui;

/// The emoji that the user chose, or none.
[[nodiscard]] QCoro::Task<std::optional<QString>> showReactionPicker(const Ui& ui);

} // namespace orvel
