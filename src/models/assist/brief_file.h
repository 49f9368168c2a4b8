#pragma once

#include "models/assist/translation_brief.h"

#include <optional>

// The file in which a brief travels to another install or project: the brief alone, without its
// versions, interview or language.

namespace orvel {

inline constexpr auto briefFileType = "orvel.translationBrief";
inline constexpr int briefFileVersion = 1;

/// Indented JSON with two spaces, without a final line break.
[[nodiscard]] QString encodeBriefForExport(const TranslationBrief& brief);

/// None for anything but a brief file of the known version whose brief says something.
[[nodiscard]] std::optional<TranslationBrief> decodeImportedBrief(QStringView text);

} // namespace orvel
