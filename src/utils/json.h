#pragma once

#include "utils/json_fwd.h"

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>

#include <optional>

/// Lets `json["name"] = name` and `json.get<QString>()` work.
template <>
struct nlohmann::adl_serializer<QString> {
    static void to_json(orvel::Json& json, const QString& text);
    static void from_json(const orvel::Json& json, QString& text);
};

namespace orvel {

/// Deeper documents are refused: copying, comparing and writing a value all recurse.
constexpr std::size_t maxJsonDepth = 128;

/// Throws `JsonError`. Of a repeated key the last value holds, in the place of the first.
[[nodiscard]] Json parseJson(QByteArrayView utf8);
[[nodiscard]] Json parseJson(QStringView text);
[[nodiscard]] std::optional<Json> tryParseJson(QByteArrayView utf8);
[[nodiscard]] std::optional<Json> tryParseJson(QStringView text);

enum class JsonStyle { compact, twoSpaces };

[[nodiscard]] QByteArray toJsonBytes(const Json& json, JsonStyle style = JsonStyle::compact);
[[nodiscard]] QString toJsonText(const Json& json, JsonStyle style = JsonStyle::compact);

/// The UTF-8 form of a key or text for a document. Half of a surrogate pair that stands alone,
/// which UTF-8 cannot hold, becomes U+FFFD: Qt's own encoding writes a plain "?", which reads back
/// as though it had been typed.
[[nodiscard]] std::string jsonUtf8(const QString& text);

/// A key or text of a document, exactly as written: Qt's own decoding drops a leading byte-order
/// mark, which in a key or a value is content.
[[nodiscard]] QString jsonText(std::string_view utf8);

/// The value under `key`; null when it is missing or `object` is no object.
[[nodiscard]] const Json& jsonMember(const Json& object, std::string_view key);

/// Deep equality in which, unlike in `==`, the order of keys takes no part.
[[nodiscard]] bool jsonEquivalent(const Json& a, const Json& b);

} // namespace orvel
