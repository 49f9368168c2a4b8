#pragma once

#include "utils/json_codec.h"

#include <cmath>

namespace orvel {

/// Any JSON number cut to an integer; nothing for another value or one too large to hold.
[[nodiscard]] inline std::optional<qint64> truncatedInteger(const Json& json) {
    if (json.is_number_integer()) {
        return tryDecodeJson<qint64>(json);
    }
    constexpr double firstBeyondRange = 0x1p63;
    if (json.is_number_float() && std::abs(json.get<double>()) < firstBeyondRange) {
        return static_cast<qint64>(json.get<double>());
    }
    return std::nullopt;
}

} // namespace orvel
