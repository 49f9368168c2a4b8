#pragma once

#include "utils/json.h"
#include "utils/ordered_map.h"
#include "utils/timestamp.h"

#include <QList>

#include <chrono>
#include <limits>
#include <utility>

// Conversions between JSON and the types that records are made of: bool, integers, double (any
// number), QString, Timestamp (ISO-8601 text), durations (an integer count), Json, optionals, lists
// and sets, maps with text keys, and records with `toJson` and `fromJson` or `tryParse`.

namespace orvel {
namespace detail {

template <typename T>
constexpr bool isOptional = false;
template <typename T>
constexpr bool isOptional<std::optional<T>> = true;

template <typename T>
concept Duration = requires { typename T::period; };
template <typename T>
concept Map = requires { typename T::mapped_type; };

[[noreturn]] void throwWrongType(const char* expected, const Json& found);

/// Makes room for all the values at once in the containers that can.
template <typename Container>
void reserveFor(Container& container, std::size_t count) {
    if constexpr (requires { container.reserve(qsizetype{}); }) {
        container.reserve(static_cast<qsizetype>(count));
    }
}

[[nodiscard]] bool decodeBool(const Json& json);
[[nodiscard]] qint64 decodeInteger(const Json& json);
[[nodiscard]] double decodeReal(const Json& json);
[[nodiscard]] QString decodeText(const Json& json);
[[nodiscard]] Timestamp decodeTime(const Json& json);

[[nodiscard]] Json encodeBool(bool value);
[[nodiscard]] Json encodeInteger(qint64 value);
[[nodiscard]] Json encodeReal(double value);
[[nodiscard]] Json encodeText(QAnyStringView value);
[[nodiscard]] Json encodeItems(std::vector<Json> items);
[[nodiscard]] Json encodeMembers(std::vector<std::string> keys, std::vector<Json> values);

} // namespace detail

/// The elements of a list. Throws `JsonError` for any other value.
[[nodiscard]] const Json::array_t& jsonItems(const Json& json);
/// The (UTF-8 key, value) pairs of an object. Throws `JsonError` for any other value.
[[nodiscard]] const Json::object_t& jsonMembers(const Json& json);

/// Throws `JsonError` when `json` is not a `T`. A whole real such as 5.0 is not an integer.
template <typename T>
[[nodiscard]] T decodeJson(const Json& json) {
    if constexpr (std::is_same_v<T, Json>) {
        return json;
    } else if constexpr (std::is_same_v<T, bool>) {
        return detail::decodeBool(json);
    } else if constexpr (std::is_integral_v<T>) {
        const qint64 value = detail::decodeInteger(json);
        if (!std::in_range<T>(value)) {
            detail::throwWrongType("an integer in range", json);
        }
        return static_cast<T>(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(detail::decodeReal(json));
    } else if constexpr (std::is_same_v<T, QString>) {
        return detail::decodeText(json);
    } else if constexpr (std::is_same_v<T, Timestamp>) {
        return detail::decodeTime(json);
    } else if constexpr (detail::Duration<T>) {
        return T(decodeJson<typename T::rep>(json));
    } else if constexpr (detail::isOptional<T>) {
        return json.is_null() ? T() : T(std::in_place, decodeJson<typename T::value_type>(json));
    } else if constexpr (requires { T::fromJson(json); }) {
        if constexpr (detail::isOptional<decltype(T::fromJson(json))>) {
            if (auto record = T::fromJson(json)) {
                return std::move(*record);
            }
            detail::throwWrongType("a valid record", json);
        } else {
            return T::fromJson(json);
        }
    } else if constexpr (requires { T::tryParse(json); }) {
        if (auto record = T::tryParse(json)) {
            return std::move(*record);
        }
        detail::throwWrongType("a valid record", json);
    } else if constexpr (detail::Map<T>) {
        T map;
        const auto& members = jsonMembers(json);
        detail::reserveFor(map, members.size());
        for (const auto& [key, value] : members) {
            map.insert(jsonText(key), decodeJson<typename T::mapped_type>(value));
        }
        return map;
    } else {
        T list;
        const auto& items = jsonItems(json);
        detail::reserveFor(list, items.size());
        for (const Json& item : items) {
            list.insert(list.cend(), decodeJson<typename T::value_type>(item));
        }
        return list;
    }
}

/// Nothing when `json` is null or not a `T`.
template <typename T>
[[nodiscard]] std::optional<T> tryDecodeJson(const Json& json) {
    if (json.is_null()) {
        return std::nullopt;
    }
    try {
        return std::make_optional(decodeJson<T>(json));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

/// How an integer that another program wrote is read. Such programs write a count as text, or as
/// a real, so these allow both by default; what they allow must still fall within the range.
struct OutsideInteger {
    qint64 lowest = std::numeric_limits<qint64>::min();
    qint64 highest = std::numeric_limits<qint64>::max();
    /// A real with a fraction is cut toward zero; otherwise only a whole real counts.
    bool truncatesFractions = true;
    /// A text holding a decimal integer, blanks around it allowed, counts.
    bool readsText = true;
};

/// The integer that `json` holds by the rule, or none: for null, for a form the rule does not
/// allow, and for a value outside its range, so also for one that no 64-bit integer holds.
[[nodiscard]] std::optional<qint64> readOutsideInteger(const Json& json,
                                                       const OutsideInteger& rule = {});

/// The elements that read as `T`; empty when `json` is not a list.
template <typename T>
[[nodiscard]] QList<T> decodeValidItems(const Json& json) {
    QList<T> items;
    if (json.is_array()) {
        items.reserve(std::ssize(jsonItems(json)));
        for (const Json& item : jsonItems(json)) {
            if (auto value = tryDecodeJson<T>(item)) {
                items.append(std::move(*value));
            }
        }
    }
    return items;
}

/// The entries whose value reads as `T`; empty when `json` is not an object.
template <typename T>
[[nodiscard]] OrderedMap<QString, T> decodeValidEntries(const Json& json) {
    OrderedMap<QString, T> entries;
    if (json.is_object()) {
        entries.reserve(std::ssize(jsonMembers(json)));
        for (const auto& [key, member] : jsonMembers(json)) {
            if (auto value = tryDecodeJson<T>(member)) {
                entries.insert(jsonText(key), std::move(*value));
            }
        }
    }
    return entries;
}

/// An empty optional becomes null; a time is written in the zone it is held in.
template <typename T>
[[nodiscard]] Json encodeJson(const T& value) {
    if constexpr (std::is_same_v<T, Json>) {
        return value;
    } else if constexpr (std::is_same_v<T, std::nullptr_t>) {
        return {};
    } else if constexpr (std::is_same_v<T, bool>) {
        return detail::encodeBool(value);
    } else if constexpr (std::is_integral_v<T>) {
        return detail::encodeInteger(static_cast<qint64>(value));
    } else if constexpr (std::is_floating_point_v<T>) {
        return detail::encodeReal(value);
    } else if constexpr (std::is_same_v<T, Timestamp>) {
        return detail::encodeText(value.toIso8601());
    } else if constexpr (detail::Duration<T>) {
        return encodeJson(value.count());
    } else if constexpr (detail::isOptional<T>) {
        return value ? encodeJson(*value) : Json();
    } else if constexpr (requires { value.toJson(); }) {
        return value.toJson();
    } else if constexpr (std::is_convertible_v<const T&, QAnyStringView>) {
        return detail::encodeText(value);
    } else if constexpr (detail::Map<T>) {
        std::vector<std::string> keys;
        std::vector<Json> values;
        for (auto entry = value.begin(); entry != value.end(); ++entry) {
            if constexpr (requires { entry.key(); }) {
                keys.push_back(jsonUtf8(entry.key()));
                values.push_back(encodeJson(entry.value()));
            } else {
                keys.push_back(jsonUtf8(entry->first));
                values.push_back(encodeJson(entry->second));
            }
        }
        return detail::encodeMembers(std::move(keys), std::move(values));
    } else {
        std::vector<Json> items;
        items.reserve(std::size(value));
        for (const auto& item : value) {
            items.push_back(encodeJson(item));
        }
        return detail::encodeItems(std::move(items));
    }
}

} // namespace orvel
