#pragma once

#include "utils/json_fwd.h"

#include <QString>

#include <optional>

// How the tables and manifests of other recording tools are read: loosely, since any tool may
// write a number as text or the other way round.

namespace orvel {

/// A text as itself, any other value as JSON; none when missing or null.
[[nodiscard]] std::optional<QString> jsonTextForm(const Json& value);

/// An integer as it is, another number truncated toward zero, a text read as an integer; none
/// outside `lowest` to `highest`.
[[nodiscard]] std::optional<int> looseJsonInt(const Json& value, int lowest, int highest);

/// A number, or a text read as a number.
[[nodiscard]] std::optional<double> looseJsonDouble(const Json& value);

} // namespace orvel
