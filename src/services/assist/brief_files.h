#pragma once

#include "models/assist/translation_brief.h"
#include "platform/folders/app_folders.h"
#include "utils/task.h"
#include "utils/timestamp.h"

#include <optional>

namespace orvel {

/// Far above any brief; a larger file is not one. No export is larger, so every one can come back.
inline constexpr qint64 mostBriefFileBytes = 1 << 20;

/// Writes `brief` as a brief file, named for the project and `now`, into a staging folder of its
/// own among the exports (`stageExportFile`), away from the window; answers the file's path.
/// Throws when the disk refuses it, or when the file would be larger than `mostBriefFileBytes`.
[[nodiscard]] QCoro::Task<QString> writeBriefFile(TranslationBrief brief, QString projectName,
                                                  Timestamp now, AppFolders folders);

/// The brief in the file at `path`, read away from the window, or none when the file is not a
/// ".json" brief file of the known version, is larger than any brief, or cannot be read.
[[nodiscard]] QCoro::Task<std::optional<TranslationBrief>> readBriefFile(QString path);

} // namespace orvel
