/*
 * Holds the type checks and conversions that the codec templates call for single values and
 * containers. The strict readers throw `JsonError` with the expected and the found type, while
 * `readOutsideInteger` accepts more forms and answers with none instead of throwing. The encoders
 * build values from parts that are already converted.
 */
#include "utils/json_codec.h"

#include "utils/text.h"

#include <cmath>

namespace orvel {

const Json::array_t& jsonItems(const Json& json) {
    if (!json.is_array()) {
        detail::throwWrongType("array", json);
    }
    return json.get_ref<const Json::array_t&>();
}

const Json::object_t& jsonMembers(const Json& json) {
    if (!json.is_object()) {
        detail::throwWrongType("object", json);
    }
    return json.get_ref<const Json::object_t&>();
}

namespace {

std::optional<qint64> integerOfReal(double value, bool truncatesFractions) {
    const double whole = std::trunc(value);
    // With truncation 5.7 gives 5; without it only a whole real such as 5.0 passes. Infinity
    // equals its own truncation, so it needs the separate test.
    if (!std::isfinite(value) || (!truncatesFractions && whole != value)) {
        return std::nullopt;
    }
    // 2^63 is exact as a double; every double below it in size converts without overflow.
    constexpr double beyondInt64 = 9223372036854775808.0;
    // The bounds differ on purpose: -2^63 is itself a valid 64-bit integer, 2^63 is not.
    if (whole >= beyondInt64 || whole < -beyondInt64) {
        return std::nullopt;
    }
    return qint64(whole);
}

std::optional<qint64> integerOf(const Json& json, const OutsideInteger& rule) {
    // Must come before the next test, which also holds for unsigned values: there 2^63 would be
    // read as a negative number.
    if (json.is_number_unsigned()) {
        const auto value = json.get<quint64>();
        return std::in_range<qint64>(value) ? std::optional(qint64(value)) : std::nullopt;
    }
    if (json.is_number_integer()) {
        return json.get<qint64>();
    }
    if (json.is_number_float()) {
        return integerOfReal(json.get<double>(), rule.truncatesFractions);
    }
    if (json.is_string() && rule.readsText) {
        return parseInt64(trim(QString::fromStdString(json.get_ref<const std::string&>())));
    }
    return std::nullopt;
}

} // namespace

std::optional<qint64> readOutsideInteger(const Json& json, const OutsideInteger& rule) {
    const auto value = integerOf(json, rule);
    // The range applies to the converted value: for 0 to 10 with truncation, 10.9 passes as 10 and
    // -0.5 as 0, but 11 gives none.
    return value && *value >= rule.lowest && *value <= rule.highest ? value : std::nullopt;
}

namespace detail {

void throwWrongType(const char* expected, const Json& found) {
    throw JsonError(std::string("expected ") + expected + ", found " + found.type_name());
}

bool decodeBool(const Json& json) {
    if (!json.is_boolean()) {
        throwWrongType("boolean", json);
    }
    return json.get<bool>();
}

qint64 decodeInteger(const Json& json) {
    // Unsigned values count as integers here too, so those above the signed maximum are refused
    // before the conversion could wrap them.
    if (!json.is_number_integer() ||
        (json.is_number_unsigned() && !std::in_range<qint64>(json.get<quint64>()))) {
        throwWrongType("integer", json);
    }
    return json.get<qint64>();
}

double decodeReal(const Json& json) {
    if (!json.is_number()) {
        throwWrongType("number", json);
    }
    return json.get<double>();
}

QString decodeText(const Json& json) {
    return json.get<QString>();
}

Timestamp decodeTime(const Json& json) {
    // A string is parsed straight from its UTF-8. For any other value `decodeText` throws first,
    // so the error then says that a string was expected.
    const auto time = json.is_string() ? Timestamp::tryParseUtf8(json.get_ref<const std::string&>())
                                       : Timestamp::tryParse(decodeText(json));
    if (!time) {
        throwWrongType("an ISO-8601 time", json);
    }
    return *time;
}

Json encodeBool(bool value) {
    return value;
}

Json encodeInteger(qint64 value) {
    return value;
}

Json encodeReal(double value) {
    return value;
}

Json encodeText(QAnyStringView value) {
    return jsonUtf8(value.toString());
}

Json encodeItems(std::vector<Json> items) {
    // Parentheses matter: braces would select the initializer list and wrap the list in another
    // array.
    return Json(std::move(items));
}

// Pairs keys and values by index, so there must be a value for each key. Pairs are appended
// without a search for duplicates, so the keys must already be distinct.
Json encodeMembers(std::vector<std::string> keys, std::vector<Json> values) {
    Json object = Json::object();
    auto& members = object.get_ref<Json::object_t&>();
    // Growing would copy every value: the constant keys keep the pairs from being moved.
    members.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        members.emplace_back(std::move(keys[i]), std::move(values[i]));
    }
    return object;
}

} // namespace detail
} // namespace orvel
