#pragma once

#include "utils/json.h"

#include <string>
#include <string_view>

namespace orvel {

/// Equal as `==` sees it, and also in the kind of every number, the sign of every zero and the
/// order of every object's keys.
[[nodiscard]] bool identicalJson(const Json& a, const Json& b);

/// Where `parseJson` and the JSON library's own parser part ways over `utf8`, given the same depth
/// limit and the same refusal of NUL: in what they accept, in the documents they build, or in the
/// message of a refusal. Empty when they agree.
[[nodiscard]] std::string differenceFromLibrary(QByteArrayView utf8);

/// Where `parseJsonWithout(utf8, key)` differs from `parseJson`: in what it accepts, in the
/// message of a refusal, in the text that it gives for the member, or in the rest. Empty when
/// they agree.
[[nodiscard]] std::string differenceWhenLeavingOut(QByteArrayView utf8, std::string_view key);

/// Where `readJsonMembers` differs from `parseJson` for an object: in what it accepts, in the
/// message of a refusal, or in the members. Empty when they agree, and for any document that is
/// no object and that it leaves unread.
[[nodiscard]] std::string differenceWhenReadByMember(QByteArrayView utf8);

/// Where `checkJsonObjectMembers`, following the array of `followedKey`, differs from `parseJson`:
/// in what it accepts, in the message of a refusal, in whether the document is an object, in the
/// members, whose texts are read back one by one, or in the elements and members that it tells of
/// the last such array. Empty when they agree.
[[nodiscard]] std::string differenceWhenCheckedByMember(QByteArrayView utf8,
                                                        std::string_view followedKey = "a");

} // namespace orvel
