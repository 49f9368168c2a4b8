#pragma once

#include "utils/json_fwd.h"

#include <QByteArray>

// Signatures of JSON documents cover this form, so that another install, which may lay the document
// out otherwise, checks the same bytes: keys sorted by UTF-16 code units at every depth, no blanks,
// numbers in their shortest form.

namespace orvel {

/// The value with the keys of every object sorted.
[[nodiscard]] Json canonicalizeJson(const Json& json);
/// The UTF-8 bytes of the canonical form of `json`, which is sorted here.
[[nodiscard]] QByteArray canonicalJsonBytes(const Json& json);

} // namespace orvel
