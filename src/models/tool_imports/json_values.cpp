/*
 * Reads single JSON values leniently, giving none where a value has no form of the wanted type.
 */
#include "models/tool_imports/json_values.h"

#include "utils/json.h"
#include "utils/json_codec.h"
#include "utils/text.h"

namespace orvel {

std::optional<QString> jsonTextForm(const Json& value) {
    if (value.is_null() || value.is_discarded()) {
        return std::nullopt;
    }
    if (value.is_string()) {
        return value.get<QString>();
    }
    // A number 7 gives "7", and an object its whole JSON text.
    return QString::fromStdString(value.dump());
}

std::optional<int> looseJsonInt(const Json& value, int lowest, int highest) {
    // Both bounds are ints, so a number within them survives the cast.
    const auto number = readOutsideInteger(value, {.lowest = lowest, .highest = highest});
    return number ? std::optional(int(*number)) : std::nullopt;
}

std::optional<double> looseJsonDouble(const Json& value) {
    if (value.is_number()) {
        return value.get<double>();
    }
    // The text " 1.5 " gives 1.5; null, booleans, arrays and objects fall through to none.
    if (value.is_string()) {
        return parseDouble(trim(value.get<QString>()));
    }
    return std::nullopt;
}

} // namespace orvel
