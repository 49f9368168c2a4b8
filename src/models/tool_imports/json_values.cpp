#include "models/tool_imports/json_values.h"

#include "utils/json.h"
#include "utils/text.h"

#include <cmath>
#include <limits>

namespace orvel {

std::optional<QString> jsonTextForm(const Json& value) {
    if (value.is_null() || value.is_discarded()) {
        return std::nullopt;
    }
    if (value.is_string()) {
        return value.get<QString>();
    }
    return QString::fromStdString(value.dump());
}

std::optional<qint64> looseJsonInt(const Json& value) {
    if (value.is_number_integer()) {
        return value.is_number_unsigned() &&
                       value.get<quint64>() > quint64(std::numeric_limits<qint64>::max())
                   ? std::nullopt
                   : std::optional(value.get<qint64>());
    }
    if (value.is_number_float()) {
        const double number = std::trunc(value.get<double>());
        // Beyond this an integer is no longer exact, and the cast would overflow.
        constexpr double largest = 9.0e18;
        if (!std::isfinite(number) || std::abs(number) > largest) {
            return std::nullopt;
        }
        return qint64(number);
    }
    if (value.is_string()) {
        return parseInt64(trim(value.get<QString>()));
    }
    return std::nullopt;
}

std::optional<double> looseJsonDouble(const Json& value) {
    if (value.is_number()) {
        return value.get<double>();
    }
    if (value.is_string()) {
        return parseDouble(trim(value.get<QString>()));
    }
    return std::nullopt;
}

} // namespace orvel
