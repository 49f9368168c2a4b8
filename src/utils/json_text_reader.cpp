/*
 * Serves the fields of a JSON object out of its text. The constructor checks the document in one
 * pass and notes views of each member's key and value; later reads look the member up with `find`,
 * then decode the view or let `built` parse it and keep the tree. Const reads change `_nextPlace`
 * and `_built`, so a reader must not be shared between threads without a lock.
 */
#include "utils/json_text_reader.h"

#include "utils/checked_json_scanner.h"
#include "utils/json_parser.h"

#include <charconv>

namespace orvel {
namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

/// What the library calls the type of the value that starts with `first`.
const char* typeNameOf(char first) {
    // The first character settles the type, as each kind of JSON value starts differently; what
    // remains is a digit or a minus sign.
    switch (first) {
    case 'n':
        return "null";
    case 't':
    case 'f':
        return "boolean";
    case '"':
        return "string";
    case '[':
        return "array";
    case '{':
        return "object";
    default:
        return "number";
    }
}

} // namespace

JsonTextReader::JsonTextReader(QByteArrayView utf8, JsonFollowedArray followed) {
    const std::string_view document(utf8.data(), static_cast<std::size_t>(utf8.size()));
    const bool isObject = checkJsonObjectMembers(
        utf8,
        [this, &document](std::string_view key, std::string_view value) {
            // A key outside the document's bytes is no view into the text, so it is copied. Nodes
            // of a `forward_list` never move, which keeps the views of earlier copies valid.
            if (key.data() < document.data() || key.data() >= document.data() + document.size()) {
                key = _unescapedKeys.emplace_front(key);
            }
            // The marks only hint at a repeated key, so the names are compared too. In
            // {"a":1,"b":2,"a":3} the third member supersedes the first, and `find` gives 3. The
            // new member is appended afterwards, or it would supersede itself.
            if (_keyMarks.add(key)) {
                for (Member& earlier : _members) {
                    earlier.superseded = earlier.superseded || earlier.key == key;
                }
            }
            _members.append({key, value});
        },
        followed);
    if (!isObject) {
        // Without skipping the byte order mark, its first byte would be taken for the start of a
        // number.
        CheckedJsonScanner in(
            document.starts_with(byteOrderMark) ? document.substr(byteOrderMark.size()) : document);
        throw JsonError(std::string("expected object, found ") + typeNameOf(in.peek()));
    }
}

QString JsonTextReader::getShared(Key key, TextPool& texts) const {
    if (const Member* member = find(key)) {
        if (const auto plain = plainText(member->text)) {
            return texts.sharedUtf8(*plain);
        }
    }
    // Reached by missing keys, by texts with escapes and by values that are no text; `get` settles
    // defaults and failures for all of them.
    return texts.shared(get<QString>(key));
}

QString JsonTextReader::getShared(Key key, TextPool& texts, const QString& likely) const {
    if (const Member* member = find(key)) {
        if (const auto plain = plainText(member->text)) {
            return QAnyStringView::equal(likely, QUtf8StringView(*plain))
                       ? likely
                       : texts.sharedUtf8(*plain);
        }
    }
    return JsonFieldReads::getShared(key, texts, likely);
}

std::optional<Timestamp> JsonTextReader::timeIfValid(Key key) const {
    if (const Member* member = find(key)) {
        if (const auto plain = plainText(member->text)) {
            return Timestamp::tryParseUtf8(*plain);
        }
        if (const Json& value = built(*member); value.is_string()) {
            return Timestamp::tryParseUtf8(value.get_ref<const std::string&>());
        }
    }
    return Timestamp::tryParse(get<QString>(key));
}

const Json& JsonTextReader::raw(Key key) const {
    const Member* member = find(key);
    return member ? built(*member) : null();
}

bool JsonTextReader::has(Key key) const {
    const Member* member = find(key);
    // Compares the text itself, so asking builds no tree.
    return member && member->text != "null";
}

std::string_view JsonTextReader::text(Key key) const {
    const Member* member = find(key);
    return member ? member->text : std::string_view();
}

const JsonTextReader::Member* JsonTextReader::find(Key key) const {
    if (!_keyMarks.mayHold(key)) {
        return nullptr;
    }
    const qsizetype count = _members.size();
    for (qsizetype step = 0; step < count; ++step) {
        // The search begins at the last hit and wraps around once. With five members and
        // `_nextPlace` 3 it visits 3, 4, 0, 1, 2. A miss leaves `_nextPlace` as it was.
        qsizetype place = _nextPlace + step;
        if (place >= count) {
            place -= count;
        }
        const Member& member = _members[place];
        if (!member.superseded && member.key == key) {
            _nextPlace = place;
            return &member;
        }
    }
    return nullptr;
}

const Json& JsonTextReader::built(const Member& member) const {
    if (_built.empty()) {
        _built.resize(static_cast<std::size_t>(_members.size()));
    }
    // The place comes from the member's address, so `member` must be an element of `_members` and
    // not a copy.
    std::optional<Json>& value = _built[static_cast<std::size_t>(&member - _members.data())];
    if (!value) {
        value = readJsonDocument(member.text);
    }
    return *value;
}

const Json& JsonTextReader::null() {
    static const Json null;
    return null;
}

std::optional<std::string_view> JsonTextReader::plainText(std::string_view text) {
    // The length test also keeps `size() - 2` below from wrapping around.
    if (text.size() < 2 || text.front() != '"') {
        return std::nullopt;
    }
    const std::string_view inner = text.substr(1, text.size() - 2);
    // Qt drops a byte order mark at the start, which the library's texts keep.
    if (inner.find('\\') != std::string_view::npos || inner.starts_with(byteOrderMark)) {
        return std::nullopt;
    }
    return inner;
}

std::optional<qint64> JsonTextReader::plainInteger(std::string_view text) {
    qint64 value = 0;
    const char* begin = std::to_address(text.begin());
    const char* end = std::to_address(text.end());
    const auto [stop, error] = std::from_chars(begin, end, value);
    // `from_chars` stops at the first character that is no digit, so "1.5" and "1e3" leave `stop`
    // short of the end and give nothing, as does a number beyond 64 bits.
    if (error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

} // namespace orvel
