#pragma once

#include "utils/json.h"
#include "utils/timestamp.h"

#include <optional>
#include <string_view>

// The lenient reading rules that every backup record shares: a missing key or null gives the
// default, a text field of another type makes the record unreadable (`JsonError`), an integer
// field takes any number truncated toward zero, and a time is ISO-8601 text taken in UTC.

namespace orvel::backup_json {

/// Throws `JsonError` unless `json` is an object.
void requireObject(const Json& json);
/// Empty when missing or null; throws `JsonError` for a value that is not text.
[[nodiscard]] QString text(const Json& object, std::string_view key);
/// A text as it is, null as empty text, and any other value as its JSON text.
[[nodiscard]] QString textForm(const Json& value);
/// Any number, truncated toward zero; `fallback` for anything else.
[[nodiscard]] qint64 integer(const Json& object, std::string_view key, qint64 fallback = 0);
/// False for anything but a boolean.
[[nodiscard]] bool boolean(const Json& object, std::string_view key);
/// A non-empty ISO-8601 text, in UTC; none for anything else.
[[nodiscard]] std::optional<Timestamp> time(const Json& object, std::string_view key);
/// The value when it is an object, else an empty object.
[[nodiscard]] Json objectOrEmpty(const Json& object, std::string_view key);

/// ISO-8601 in UTC with milliseconds (microseconds when not zero) and "Z"; null for none.
[[nodiscard]] Json timeValue(const std::optional<Timestamp>& time);

} // namespace orvel::backup_json
