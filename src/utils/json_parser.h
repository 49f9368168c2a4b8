#pragma once

#include "utils/json.h"
#include "utils/json_array_visitor.h"

#include <functional>
#include <limits>
#include <string_view>

namespace orvel {

/// Reads one JSON document in a single pass. It accepts, refuses and builds what the library's own
/// parser does, and a refusal names the same byte, but it reads the text in place instead of one
/// character at a time. Throws `JsonError`; containers deeper than `maxJsonDepth` are refused, and
/// so is a document whose containers hold more than `mostValues` keys and values in all.
[[nodiscard]] Json
readJsonDocument(std::string_view utf8,
                 std::size_t mostValues = std::numeric_limits<std::size_t>::max());

/// Reads a document that is an object one member at a time, handing each member to `take` in the
/// order of the text, so that a large object is never held as one tree. `take` returns false to
/// stop. Of a repeated key, each value is handed on. Gives false, having handed on nothing, when
/// the document is no object. Throws `JsonError` for what `parseJson` refuses, possibly after
/// members that came before the fault have been handed on.
bool readJsonMembers(QByteArrayView utf8,
                     const std::function<bool(std::string_view key, Json value)>& take);

/// Refuses exactly what `parseJson` refuses, with the same message, and builds nothing: for a
/// caller that reads the values from the text itself. In the same one pass it finds the members of
/// the object that the document is: each is handed to `take` in the order of the text, as its key,
/// unescaped and valid only during the call, and the text of its value where it stands in `utf8`.
/// Of a repeated key, each is handed on. Gives false, having handed on nothing, when the document
/// is valid but no object. Throws `JsonError`, possibly after members that came before the fault
/// have been handed on. The objects in the array of the member that `followed` names are told to
/// its visitor on the way.
bool checkJsonObjectMembers(
    QByteArrayView utf8,
    const std::function<void(std::string_view key, std::string_view value)>& take,
    JsonFollowedArray followed = {});

/// A document read with the value of one top-level member left out of its tree.
struct JsonWithoutMember {
    Json document;
    /// The value's text where it stands in the document, empty when there is no such member. Of a
    /// repeated key, the last.
    std::string_view value;
};

/// Reads as `parseJson` does, and refuses exactly the same, but when the document is an object,
/// the value of its member `key` is only checked to be JSON, not built: a caller that wants a
/// large member only later pays for no tree of it now. The value's text lies in `utf8`.
[[nodiscard]] JsonWithoutMember parseJsonWithout(QByteArrayView utf8, std::string_view key);

} // namespace orvel
