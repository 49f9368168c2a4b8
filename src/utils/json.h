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

/// The most keys and values that a document from outside is read with. Each costs tens of bytes
/// once read, whatever its text, so that a few hundred kilobytes of deflated "0,0,0" would
/// ask for gigabytes. A sharing bundle of a whole Bible, with the markers and texts of 5,000
/// takes, 10,000 comments and 5,000 key terms, holds about two million.
constexpr std::size_t mostOutsideJsonValues = 4'000'000;

/// Throws `JsonError`. Of a repeated key the last value holds, in the place of the first.
[[nodiscard]] Json parseJson(QByteArrayView utf8);
/// Refuses, as damaged, a document whose containers hold more than `mostValues` keys and values,
/// having built no more of them.
[[nodiscard]] Json parseJson(QByteArrayView utf8, std::size_t mostValues);
[[nodiscard]] Json parseJson(QStringView text);
[[nodiscard]] Json parseJson(QStringView text, std::size_t mostValues);
[[nodiscard]] std::optional<Json> tryParseJson(QByteArrayView utf8);
[[nodiscard]] std::optional<Json> tryParseJson(QStringView text);
[[nodiscard]] std::optional<Json> tryParseJson(QByteArrayView utf8, std::size_t mostValues);
[[nodiscard]] std::optional<Json> tryParseJson(QStringView text, std::size_t mostValues);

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
/// The same, for the caller to move out of: none when it is missing or `object` is no object.
[[nodiscard]] Json* jsonMemberToTake(Json& object, std::string_view key);

/// Deep equality in which, unlike in `==`, the order of keys takes no part.
[[nodiscard]] bool jsonEquivalent(const Json& a, const Json& b);

} // namespace orvel
