#pragma once

#include "utils/json_fwd.h"

#include <string_view>

namespace orvel {

/// Reads one JSON document in a single pass. It accepts, refuses and builds what the library's own
/// parser does, and a refusal names the same byte, but it reads the text in place instead of one
/// character at a time. Throws `JsonError`; containers deeper than `maxJsonDepth` are refused.
[[nodiscard]] Json readJsonDocument(std::string_view utf8);

} // namespace orvel
