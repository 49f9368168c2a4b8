/*
 * Turns UTF-8 or Qt text into JSON values and back, and looks up and compares members. The parsing
 * overloads end in the one that takes bytes and a limit, and the `tryParseJson` forms wrap it to
 * give nothing where it throws `JsonError`. Strings pass through `jsonUtf8` on the way into a
 * value and `jsonText` on the way out.
 */
#include "utils/json.h"

#include "utils/json_parser.h"
#include "utils/text.h"

#include <QStringDecoder>

#include <limits>

void nlohmann::adl_serializer<QString>::to_json(orvel::Json& json, const QString& text) {
    json = orvel::jsonUtf8(text);
}

void nlohmann::adl_serializer<QString>::from_json(const orvel::Json& json, QString& text) {
    if (!json.is_string()) {
        throw orvel::JsonError(std::string("expected string, found ") + json.type_name());
    }
    text = orvel::jsonText(json.get_ref<const std::string&>());
}

namespace orvel {

std::string jsonUtf8(const QString& text) {
    return (text.isValidUtf16() ? text : replaceLoneSurrogates(text)).toStdString();
}

QString jsonText(std::string_view utf8) {
    const QByteArrayView bytes(utf8.data(), qsizetype(utf8.size()));
    if (!utf8.starts_with("\xEF\xBB\xBF")) {
        return QString::fromUtf8(bytes);
    }
    // Only text that starts with the mark needs a decoder of its own; with this flag the mark
    // comes out as U+FEFF.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder(bytes);
}

Json parseJson(QByteArrayView utf8) {
    // The largest possible count amounts to no limit.
    return parseJson(utf8, std::numeric_limits<std::size_t>::max());
}

Json parseJson(QByteArrayView utf8, std::size_t mostValues) {
    // A raw NUL is never JSON; it is refused up front, with a message that names no byte.
    if (utf8.contains('\0')) {
        throw JsonError("invalid JSON");
    }
    return readJsonDocument(std::string_view(utf8.data(), utf8.size()), mostValues);
}

Json parseJson(QStringView text) {
    return parseJson(text.toUtf8());
}

Json parseJson(QStringView text, std::size_t mostValues) {
    return parseJson(text.toUtf8(), mostValues);
}

std::optional<Json> tryParseJson(QByteArrayView utf8) {
    return tryParseJson(utf8, std::numeric_limits<std::size_t>::max());
}

std::optional<Json> tryParseJson(QByteArrayView utf8, std::size_t mostValues) {
    // Only `JsonError` means a bad document; anything else, such as running out of memory, still
    // reaches the caller.
    try {
        return parseJson(utf8, mostValues);
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

std::optional<Json> tryParseJson(QStringView text) {
    return tryParseJson(text.toUtf8());
}

std::optional<Json> tryParseJson(QStringView text, std::size_t mostValues) {
    return tryParseJson(text.toUtf8(), mostValues);
}

QByteArray toJsonBytes(const Json& json, JsonStyle style) {
    const int indent = style == JsonStyle::compact ? -1 : 2;
    // An indent of -1 writes everything on one line. With the replacing handler, invalid UTF-8
    // inside a string is written as U+FFFD, where the default handler would throw.
    return QByteArray::fromStdString(json.dump(indent, ' ', false, Json::error_handler_t::replace));
}

QString toJsonText(const Json& json, JsonStyle style) {
    return QString::fromUtf8(toJsonBytes(json, style));
}

const Json& jsonMember(const Json& object, std::string_view key) {
    // Static, so that the reference outlives the call. A reference to a found value lasts only as
    // long as `object` keeps that member in place.
    static const Json null;
    if (object.is_object()) {
        for (const auto& [name, value] : object.get_ref<const Json::object_t&>()) {
            if (name == key) {
                return value;
            }
        }
    }
    return null;
}

// Unlike `jsonMember`, this tells a stored null, which gives a pointer to it, from a missing key.
// The pointer goes stale once members are added to or removed from `object`.
Json* jsonMemberToTake(Json& object, std::string_view key) {
    if (object.is_object()) {
        for (auto& [name, value] : object.get_ref<Json::object_t&>()) {
            if (name == key) {
                return &value;
            }
        }
    }
    return nullptr;
}

bool jsonEquivalent(const Json& a, const Json& b) {
    if (a.is_array() && b.is_array()) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), jsonEquivalent);
    }
    if (!a.is_object() || !b.is_object()) {
        // Scalars and values of different kinds end here, where numbers compare by value: 1 equals
        // 1.0.
        return a == b;
    }
    // With no key repeated, equal sizes and a match in `b` for each member of `a` leave no member
    // of `b` over.
    return a.size() == b.size() &&
           std::ranges::all_of(a.get_ref<const Json::object_t&>(), [&b](const auto& member) {
               const auto other = b.find(member.first);
               return other != b.end() && jsonEquivalent(member.second, *other);
           });
}

UnknownFields::UnknownFields(Json object) {
    // An empty object is not stored either, so that a null pointer is the one form of "empty" that
    // `isEmpty` has to test.
    if (object.is_object() && !object.empty()) {
        _object = std::make_shared<const Json>(std::move(object));
    }
}

const Json& UnknownFields::json() const {
    static const Json empty = Json::object();
    return _object ? *_object : empty;
}

bool UnknownFields::operator==(const UnknownFields& other) const {
    // Copies share one pointer, and two empty ones are both null, so these skip the deep
    // comparison.
    return _object == other._object || jsonEquivalent(json(), other.json());
}

} // namespace orvel
