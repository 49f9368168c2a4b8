#pragma once

#include <string_view>

namespace orvel {

/// Follows the objects in the array of one top-level member as `checkJsonObjectMembers` passes
/// them, so that a caller that looks into them needs no pass of its own. It is told of them before
/// the rest of the document is checked, and so must not take them as valid before that is done.
class JsonArrayObjectsVisitor {
public:
    virtual ~JsonArrayObjectsVisitor() = default;

    /// Another such array begins; of a repeated key, each is followed.
    virtual void arrayStarts() = 0;
    /// A member of the object that is being passed, as the top-level members are handed on.
    virtual void member(std::string_view key, std::string_view value) = 0;
    /// After each element of the array: its text, and whether it is an object, whose members
    /// came before.
    virtual void elementEnds(std::string_view element, bool isObject) = 0;
};

/// The top-level member whose array is followed, and who follows it.
struct JsonFollowedArray {
    std::string_view key;
    JsonArrayObjectsVisitor* visitor = nullptr;
};

} // namespace orvel
