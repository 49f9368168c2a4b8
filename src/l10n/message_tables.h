#pragma once

#include <string_view>

namespace orvel {

/// The compiled texts of a language in the order of the English file, or null when it has no
/// message file. Defined by the catalogue generator.
[[nodiscard]] const char16_t* const* messageTable(std::string_view tag);

} // namespace orvel
