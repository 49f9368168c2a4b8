#pragma once

#include "utils/task.h"
#include "views/kit/ui.h"

#include <optional>

namespace orvel {

/// A sheet of one field and a check mark. Answers the text as typed, even a blank one, or none when
/// the sheet is closed in another way.
[[nodiscard]] QCoro::Task<std::optional<QString>> showRenameSheet(const Ui& ui, const QString& name,
                                                                  const QString& hint);

} // namespace orvel
