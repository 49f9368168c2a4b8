#pragma once

#include "utils/json.h"

#include <string>

namespace orvel {

/// Equal as `==` sees it, and also in the kind of every number, the sign of every zero and the
/// order of every object's keys.
[[nodiscard]] bool identicalJson(const Json& a, const Json& b);

/// Where `parseJson` and the JSON library's own parser part ways over `utf8`, given the same depth
/// limit and the same refusal of NUL: in what they accept, in the documents they build, or in the
/// message of a refusal. Empty when they agree.
[[nodiscard]] std::string differenceFromLibrary(QByteArrayView utf8);

} // namespace orvel
