/*
 * Checks the JSON readers against each other and puts the first difference found into words, an
 * empty string meaning none. parseJson is held against the JSON library itself, and then serves as
 * the reference for the readers that leave out a member or hand members on one by one. Each
 * reading is caught as either a document or an error message, so refusals are compared as strictly
 * as results. Documents are compared with identicalJson, which is stricter than `==`.
 */
#include "library_json.h"

#include "utils/json_parser.h"

#include <algorithm>
#include <bit>
#include <optional>

namespace orvel {
namespace {

/// The library's own document builder, stopping at the depth that `parseJson` allows and giving
/// its messages.
class LibraryBuilder : public nlohmann::detail::json_sax_dom_parser<Json> {
public:
    // The `false` turns off the base's exceptions; a refusal shows as a false result instead.
    explicit LibraryBuilder(Json& document) : json_sax_dom_parser(document, false) {}

    [[nodiscard]] const std::string& error() const { return _error; }

    // The base's methods are not virtual. These hide them, and take effect because sax_parse is a
    // template over the handler's own type. A refusal by enter() skips the base and ends the
    // parse.
    bool start_object(std::size_t size) {
        return enter() && json_sax_dom_parser::start_object(size);
    }
    bool start_array(std::size_t size) { return enter() && json_sax_dom_parser::start_array(size); }

    bool end_object() {
        --_depth;
        return json_sax_dom_parser::end_object();
    }

    bool end_array() {
        --_depth;
        return json_sax_dom_parser::end_array();
    }

    template <typename Exception>
    bool parse_error(std::size_t position, const std::string&, const Exception&) {
        // Keeps only the position from the library's report, so that the text can equal the
        // message of parseJson.
        _error = "invalid JSON at byte " + std::to_string(position);
        return false;
    }

private:
    // Checks before it counts, so exactly maxJsonDepth levels are accepted. Were the limit 2,
    // "[[0]]" would pass and "[[[0]]]" would stop at its third bracket. Every accepted start is
    // undone by end_object or end_array, so siblings do not add up.
    bool enter() {
        if (_depth == maxJsonDepth) {
            _error = "JSON is nested too deeply";
            return false;
        }
        ++_depth;
        return true;
    }

    std::size_t _depth = 0;
    std::string _error;
};

// The outcome of one reader: a document, or else the message of its refusal.
struct Reading {
    std::optional<Json> document;
    std::string error;

    [[nodiscard]] std::string describe() const {
        // The last argument escapes all that is not ASCII, so that look-alike or invisible
        // characters can be told apart in a failure.
        return document ? document->dump(-1, ' ', true) : error;
    }
};

Reading readWithLibrary(QByteArrayView utf8) {
    // The library would stop at a NUL and ignore the rest.
    if (utf8.contains('\0')) {
        return {.error = "invalid JSON"};
    }
    Json document;
    LibraryBuilder builder(document);
    if (!Json::sax_parse(utf8.begin(), utf8.end(), &builder)) {
        return {.error = builder.error()};
    }
    return {.document = std::move(document)};
}

Reading readWithParseJson(QByteArrayView utf8) {
    try {
        return {.document = parseJson(utf8)};
    } catch (const JsonError& error) {
        return {.error = error.what()};
    }
}

} // namespace

bool identicalJson(const Json& a, const Json& b) {
    // Needed first because `==` converts between kinds of number and would call 1 and 1.0 equal.
    if (a.type() != b.type()) {
        return false;
    }
    if (a.is_array()) {
        return std::ranges::equal(a.get_ref<const Json::array_t&>(),
                                  b.get_ref<const Json::array_t&>(), identicalJson);
    }
    if (a.is_object()) {
        // Walks both objects side by side in their stored order, so the same members in another
        // order count as different.
        return std::ranges::equal(
            a.get_ref<const Json::object_t&>(), b.get_ref<const Json::object_t&>(),
            [](const auto& x, const auto& y) {
                return x.first == y.first && identicalJson(x.second, y.second);
            });
    }
    if (a.is_number_float()) {
        // Comparing the bits tells 0.0 from -0.0, which `==` does not.
        return std::bit_cast<std::uint64_t>(a.get<double>()) ==
               std::bit_cast<std::uint64_t>(b.get<double>());
    }
    return a == b;
}

std::string differenceFromLibrary(QByteArrayView utf8) {
    const Reading expected = readWithLibrary(utf8);
    const Reading actual = readWithParseJson(utf8);
    // Agreement is either two identical documents or two refusals with the same message. When only
    // one side accepts, neither branch can hold.
    const bool same =
        expected.document && actual.document
            ? identicalJson(*expected.document, *actual.document)
            : !expected.document && !actual.document && expected.error == actual.error;
    return same ? std::string()
                : "library: " + expected.describe() + "; ours: " + actual.describe();
}

std::string differenceWhenLeavingOut(QByteArrayView utf8, std::string_view key) {
    const Reading whole = readWithParseJson(utf8);
    std::optional<JsonWithoutMember> part;
    std::string error;
    try {
        part = parseJsonWithout(utf8, key);
    } catch (const JsonError& refusal) {
        error = refusal.what();
    }
    if (!whole.document || !part) {
        // If either reader refused, they agree only when both did and with the same message.
        return !whole.document && !part && whole.error == error
                   ? std::string()
                   : "whole: " + whole.describe() + "; leaving out: " + (part ? "accepted" : error);
    }
    Json expected = *whole.document;
    const std::string name(key);
    const bool hasMember = expected.is_object() && expected.contains(name);
    // An empty text stands for an absent member. This is unambiguous, since no JSON value is
    // written with zero characters.
    if (hasMember != !part->value.empty()) {
        return "the member was missed or made up";
    }
    if (hasMember) {
        const Json value = parseJson(QByteArrayView(part->value.data(), std::ssize(part->value)));
        if (!identicalJson(value, expected[name])) {
            return "the member's text reads as " + value.dump();
        }
        // Once its value is checked, the member leaves the expected copy, and what remains must
        // equal the document read without it.
        expected.erase(name);
    }
    return identicalJson(expected, part->document) ? std::string()
                                                   : "the rest reads as " + part->document.dump();
}

std::string differenceWhenReadByMember(QByteArrayView utf8) {
    const Reading whole = readWithParseJson(utf8);
    const bool isObject = whole.document && whole.document->is_object();
    Json members = Json::object();
    bool readAsObject = false;
    std::string error;
    try {
        readAsObject = readJsonMembers(utf8, [&members](std::string_view key, Json value) {
            // Assigning through the key lets the last value of a repeated key win.
            members[std::string(key)] = std::move(value);
            return true;
        });
    } catch (const JsonError& refusal) {
        error = refusal.what();
    }
    // A refusal may come after some members were handed on, so the error is looked at before the
    // members collected so far.
    if (!error.empty()) {
        return !whole.document && whole.error == error
                   ? std::string()
                   : "whole: " + whole.describe() + "; by member: " + error;
    }
    if (!readAsObject) {
        return isObject ? "an object was not read" : std::string();
    }
    if (!whole.document) {
        return "accepted what parseJson refuses: " + whole.error;
    }
    return identicalJson(members, *whole.document) ? std::string()
                                                   : "the members read as " + members.dump();
}

namespace {

/// What the objects of a followed array were told to be, rebuilt as a tree.
class ArrayRebuilder final : public JsonArrayObjectsVisitor {
public:
    // Starts afresh for each array followed, so after a repeated key only the last array remains,
    // while `starts` counts them all.
    void arrayStarts() override {
        array = Json::array();
        ++starts;
    }
    // Collects members until elementEnds closes their object, compares them and empties the
    // collection for the next one.
    void member(std::string_view key, std::string_view value) override {
        members[std::string(key)] = parseJson(QByteArrayView(value.data(), std::ssize(value)));
    }
    void elementEnds(std::string_view element, bool isObject) override {
        const Json value = parseJson(QByteArrayView(element.data(), std::ssize(element)));
        // One bad element makes this false for good. The element must be of the kind told, an
        // object's members must add up to its text, and an element that is no object must have had
        // none.
        wellTold = wellTold && isObject == value.is_object() &&
                   (!isObject || identicalJson(members, value)) && (isObject || members.empty());
        array.push_back(value);
        members = Json::object();
    }

    Json array;
    Json members = Json::object();
    int starts = 0;
    bool wellTold = true;
};

} // namespace

std::string differenceWhenCheckedByMember(QByteArrayView utf8, std::string_view followedKey) {
    const Reading whole = readWithParseJson(utf8);
    Json members = Json::object();
    ArrayRebuilder followed;
    bool isObject = false;
    bool untrimmed = false;
    int arrays = 0;
    std::string error;
    try {
        isObject = checkJsonObjectMembers(
            utf8,
            [&](std::string_view key, std::string_view value) {
                const auto isSpace = [](char c) {
                    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
                };
                // The empty check comes first, as front() and back() need at least one character.
                if (value.empty() || isSpace(value.front()) || isSpace(value.back())) {
                    untrimmed = true;
                }
                members[std::string(key)] =
                    parseJson(QByteArrayView(value.data(), std::ssize(value)));
                // Adds one for each array under the followed key, repeats included.
                // {"a":[1],"a":[2]} gives 2 here, two starts in the visitor, and [2] as the array
                // it holds at the end.
                arrays += key == followedKey && members[std::string(key)].is_array();
            },
            {.key = followedKey, .visitor = &followed});
    } catch (const JsonError& refusal) {
        error = refusal.what();
    }
    if (!whole.document || !error.empty()) {
        return !whole.document && whole.error == error
                   ? std::string()
                   : "whole: " + whole.describe() + "; checked by member: " + error;
    }
    if (isObject != whole.document->is_object()) {
        return isObject ? "took no object for one" : "an object was not seen";
    }
    // For a document that is no object, neither callback may have been used.
    if (!isObject) {
        return members.empty() && followed.starts == 0 ? std::string()
                                                       : "members of no object were handed on";
    }
    if (untrimmed) {
        return "a member's text is not just its value";
    }
    if (!identicalJson(members, *whole.document)) {
        return "the members read as " + members.dump();
    }
    const std::string key(followedKey);
    // The last value of the key may be no array: {"a":[1],"a":2} must still show one start, but
    // leaves no array in `members` to compare with.
    const bool followsAnArray = members.contains(key) && members[key].is_array();
    // Every array of the key is followed, and of a repeated key, the last one holds.
    if (!followed.wellTold || followed.starts != arrays ||
        (followsAnArray && !identicalJson(followed.array, members[key]))) {
        return "the followed array was told as " + followed.array.dump();
    }
    return {};
}

} // namespace orvel
