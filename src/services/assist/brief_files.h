#pragma once

#include "models/assist/translation_brief.h"
#include "utils/task.h"
#include "utils/timestamp.h"

#include <optional>

namespace orvel {

/// Writes `brief` as a brief file into `folder`, named for the project and `now`, away from the
/// window; answers the file's path. Throws when the disk refuses it.
[[nodiscard]] QCoro::Task<QString> writeBriefFile(TranslationBrief brief, QString projectName,
                                                  Timestamp now, QString folder);

/// The brief in the file at `path`, read away from the window, or none when the file is not a
/// ".json" brief file of the known version, is larger than any brief, or cannot be read.
[[nodiscard]] QCoro::Task<std::optional<TranslationBrief>> readBriefFile(QString path);

} // namespace orvel
