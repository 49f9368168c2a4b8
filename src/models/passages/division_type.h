#pragma once

#include <QString>

#include <optional>

namespace orvel {

/// How the passage chooser divides passages.
enum class DivisionType { fia, bsb, chapter, ewe, custom, imported, project, recent };

[[nodiscard]] QString codeOf(DivisionType division);
[[nodiscard]] std::optional<DivisionType> divisionTypeFromCode(QStringView code);

} // namespace orvel
