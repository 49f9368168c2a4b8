/*
 * Holds the field readers that the backup records share, plus the writer for optional times. Only
 * `requireObject` and `text` raise an error of their own for a wrong type; the others fall back to
 * a default, so one odd flag, count or time does not cost the whole record.
 */
#include "services/backup/records/backup_json.h"

#include "utils/json.h"
#include "utils/json_codec.h"

namespace orvel::backup_json {

void requireObject(const Json& json) {
    if (!json.is_object()) {
        throw JsonError("A backup record must be a JSON object");
    }
}

QString text(const Json& object, std::string_view key) {
    const Json& value = jsonMember(object, key);
    if (value.is_null()) {
        return {};
    }
    if (!value.is_string()) {
        throw JsonError("The backup record's \"" + std::string(key) + "\" is not text");
    }
    return value.get<QString>();
}

QString textForm(const Json& value) {
    if (value.is_null()) {
        return {};
    }
    return value.is_string() ? value.get<QString>() : toJsonText(value);
}

// A text such as "7" is not converted but gives the fallback, as does a number for which
// `readOutsideInteger` returns nothing.
qint64 integer(const Json& object, std::string_view key, qint64 fallback) {
    const Json& value = jsonMember(object, key);
    return value.is_number() ? readOutsideInteger(value).value_or(fallback) : fallback;
}

bool boolean(const Json& object, std::string_view key) {
    const Json& value = jsonMember(object, key);
    return value.is_boolean() && value.get<bool>();
}

std::optional<Timestamp> time(const Json& object, std::string_view key) {
    const Json& value = jsonMember(object, key);
    if (!value.is_string()) {
        return std::nullopt;
    }
    const QString written = value.get<QString>();
    if (written.isEmpty()) {
        return std::nullopt;
    }
    // Text that does not parse counts as no time instead of an error. An offset is folded in:
    // 12:00 at +02:00 becomes 10:00 UTC.
    const auto parsed = Timestamp::tryParse(written);
    return parsed ? std::make_optional(parsed->toUtc()) : std::nullopt;
}

Json objectOrEmpty(const Json& object, std::string_view key) {
    const Json& value = jsonMember(object, key);
    return value.is_object() ? value : Json::object();
}

// No time is written as null, which `time` reads back as none.
Json timeValue(const std::optional<Timestamp>& time) {
    return time ? Json(time->toUtc().toIso8601()) : Json();
}

} // namespace orvel::backup_json
