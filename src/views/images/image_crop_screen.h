#pragma once

#include "utils/task.h"
#include "views/kit/ui.h"

#include <QByteArray>

#include <optional>

namespace orvel {

/// Lets the user choose a part of a picture. Answers that part, the bytes as they came when they
/// cannot be cropped, or none when the user leaves.
[[nodiscard]] QCoro::Task<std::optional<QByteArray>> showImageCropper(const Ui& ui,
                                                                      const QByteArray& bytes);

} // namespace orvel
