#include "utils/json_parser.h"

#include "utils/json.h"
#include "utils/json_plain_bytes.h"
#include "utils/json_scalar_text.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace orvel {
namespace {

using json_scalar_text::appendUtf8;
using json_scalar_text::integerOf;
using json_scalar_text::isHighSurrogate;
using json_scalar_text::isLowSurrogate;
using json_scalar_text::NumberText;
using json_scalar_text::realOf;

constexpr bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr bool startsNumber(char c) {
    return c == '-' || isDigit(c);
}

constexpr bool startsScalar(char c) {
    return c == '"' || c == 't' || c == 'f' || c == 'n' || startsNumber(c);
}

constexpr bool isWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

constexpr std::uint8_t byteAt(const char* at) {
    return static_cast<std::uint8_t>(*at);
}

/// Reads one document, keeping the values read so far on one stack until their container closes,
/// so that each array and object is made once at its final size.
class JsonParser {
public:
    explicit JsonParser(std::string_view utf8, std::optional<std::string_view> leftOutKey = {},
                        std::size_t mostValues = std::numeric_limits<std::size_t>::max())
        : _begin(utf8.data()),
          _at(_begin),
          _end(_begin + utf8.size()),
          _leftOutKey(leftOutKey),
          _valuesLeft(mostValues) {
        // Enough for most records, which saves regrowing the stacks for each one.
        constexpr std::size_t usualCount = 32;
        _keys.reserve(usualCount);
        _values.reserve(usualCount);
    }

    [[nodiscard]] Json document() {
        skipByteOrderMark();
        Json document = readValue(0);
        skipWhitespace();
        if (_at != _end) {
            failOnToken();
        }
        return document;
    }

    /// Reads a document that is an object member by member, building one member's value at a time.
    /// False when the document is no object; then nothing of it has been read.
    template <typename Take>
    bool members(Take& take) {
        skipByteOrderMark();
        skipWhitespace();
        if (_at == _end || *_at != '{') {
            return false;
        }
        if (!open(0, '}')) {
            do {
                skipWhitespace();
                expect('"');
                std::string key = readString();
                skipWhitespace();
                expect(':');
                ++_at;
                if (!take(std::string_view(key), readValue(1))) {
                    return true;
                }
            } while (separatorBefore('}'));
        }
        skipWhitespace();
        if (_at != _end) {
            failOnToken();
        }
        return true;
    }

    /// Refuses what `document` refuses, building nothing, and on the way hands each member of a
    /// top-level object to `take` as its key and the text of its value. False when the document
    /// is no object; then nothing has been handed on.
    template <typename Take>
    bool checkMembers(Take& take, JsonFollowedArray followed) {
        skipByteOrderMark();
        skipWhitespace();
        if (_at == _end || *_at != '{') {
            skipValue(0);
            skipWhitespace();
            if (_at != _end) {
                failOnToken();
            }
            return false;
        }
        if (!open(0, '}')) {
            do {
                skipWhitespace();
                expect('"');
                const std::string_view key = skipKey(_unescapedKey);
                skipWhitespace();
                expect(':');
                ++_at;
                skipWhitespace();
                const char* start = _at;
                if (followed.visitor && _at != _end && *_at == '[' && key == followed.key) {
                    skipFollowedArray(*followed.visitor);
                } else {
                    skipValue(1);
                }
                take(key, std::string_view(start, _at));
            } while (separatorBefore('}'));
        }
        skipWhitespace();
        if (_at != _end) {
            failOnToken();
        }
        return true;
    }

    /// Of the top-level member left out, the text of its value.
    [[nodiscard]] std::string_view leftOutValue() const { return _leftOutValue; }

private:
    Json readValue(std::size_t depth) {
        skipWhitespace();
        if (_at == _end) {
            failAt(_end);
        }
        switch (*_at) {
        case '[':
            return readArray(depth);
        case '{':
            return readObject(depth);
        case '"':
            return readString();
        case 't':
            return literal("true", true);
        case 'f':
            return literal("false", false);
        case 'n':
            return literal("null", nullptr);
        default:
            if (startsNumber(*_at)) {
                return readNumber();
            }
            failOnToken();
        }
    }

    Json readArray(std::size_t depth) {
        const std::size_t first = _values.size();
        if (!open(depth, ']')) {
            do {
                countValue();
                _values.push_back(readValue(depth + 1));
            } while (separatorBefore(']'));
        }
        Json::array_t items(std::make_move_iterator(_values.begin() + first),
                            std::make_move_iterator(_values.end()));
        _values.erase(_values.begin() + first, _values.end());
        return Json(std::move(items));
    }

    Json readObject(std::size_t depth) {
        const std::size_t firstKey = _keys.size();
        const std::size_t firstValue = _values.size();
        if (!open(depth, '}')) {
            do {
                skipWhitespace();
                expect('"');
                countValue();
                _keys.push_back(readString());
                skipWhitespace();
                expect(':');
                ++_at;
                if (depth == 0 && _leftOutKey && _keys.back() == *_leftOutKey) {
                    _keys.pop_back();
                    skipWhitespace();
                    const char* start = _at;
                    skipValue(depth + 1);
                    _leftOutValue = std::string_view(start, _at);
                    continue;
                }
                countValue();
                _values.push_back(readValue(depth + 1));
            } while (separatorBefore('}'));
        }
        Json object =
            objectOf(std::span(_keys).subspan(firstKey), std::span(_values).subspan(firstValue));
        _keys.erase(_keys.begin() + firstKey, _keys.end());
        _values.erase(_values.begin() + firstValue, _values.end());
        return object;
    }

    /// Each key and each value in a container costs tens of bytes once built, whatever its text:
    /// a document may hold no more of them than it was read with.
    void countValue() {
        if (_valuesLeft == 0) {
            throw JsonError("JSON holds too many values");
        }
        --_valuesLeft;
    }

    /// Reads a value as `readValue` does, refusing the same bytes, but builds no containers and
    /// no strings.
    void skipValue(std::size_t depth) {
        skipWhitespace();
        if (_at == _end) {
            failAt(_end);
        }
        switch (*_at) {
        case '[':
            if (!open(depth, ']')) {
                do {
                    skipValue(depth + 1);
                } while (separatorBefore(']'));
            }
            return;
        case '{':
            if (!open(depth, '}')) {
                do {
                    skipWhitespace();
                    expect('"');
                    skipString();
                    skipWhitespace();
                    expect(':');
                    ++_at;
                    skipValue(depth + 1);
                } while (separatorBefore('}'));
            }
            return;
        case '"':
            skipString();
            return;
        default:
            // A scalar other than a string allocates nothing, and a number is only checked.
            if (startsNumber(*_at)) {
                checkNumber();
            } else {
                std::ignore = readValue(depth);
            }
        }
    }

    /// Refuses what `readNumber` refuses. Most numbers in records are small whole ones, which
    /// always fit, and so need no conversion.
    void checkNumber() {
        constexpr std::size_t digitsThatAlwaysFit = 18;
        const NumberText number = readNumberText();
        if (number.isInteger() &&
            (number.integer.size() <= digitsThatAlwaysFit || integerOf(number))) {
            return;
        }
        if (!realOf(number)) {
            failAt(_at - 1);
        }
    }

    /// Gives whether the string has escapes.
    bool skipString() {
        ++_at;
        std::ignore = readUnescaped();
        bool escaped = false;
        while (true) {
            if (_at == _end) {
                failAt(_end);
            }
            if (*_at == '"') {
                ++_at;
                return escaped;
            }
            if (*_at != '\\') {
                failAt(_at);
            }
            ++_at;
            _unescaped.clear();
            unescape(_unescaped);
            escaped = true;
            std::ignore = readUnescaped();
        }
    }

    /// Skips a key as `skipString` does and gives its text, unescaped into `unescaped` only where
    /// it has escapes.
    std::string_view skipKey(std::string& unescaped) {
        const char* quote = _at;
        if (!skipString()) {
            return {quote + 1, _at - 1};
        }
        const char* after = _at;
        _at = quote;
        unescaped = readString();
        _at = after;
        return unescaped;
    }

    /// Steps through a top-level member's array as `skipValue` does, telling `visitor` of the
    /// objects in it.
    void skipFollowedArray(JsonArrayObjectsVisitor& visitor) {
        constexpr std::size_t depth = 1;
        visitor.arrayStarts();
        if (open(depth, ']')) {
            return;
        }
        do {
            skipWhitespace();
            const char* element = _at;
            if (_at == _end || *_at != '{') {
                skipValue(depth + 1);
                visitor.elementEnds(std::string_view(element, _at), false);
                continue;
            }
            if (!open(depth + 1, '}')) {
                do {
                    skipWhitespace();
                    expect('"');
                    const std::string_view key = skipKey(_unescapedInnerKey);
                    skipWhitespace();
                    expect(':');
                    ++_at;
                    skipWhitespace();
                    const char* start = _at;
                    skipValue(depth + 2);
                    visitor.member(key, std::string_view(start, _at));
                } while (separatorBefore('}'));
            }
            visitor.elementEnds(std::string_view(element, _at), true);
        } while (separatorBefore(']'));
    }

    /// A later member of the same name replaces the earlier one in its place.
    static Json objectOf(std::span<std::string> keys, std::span<Json> values) {
        constexpr std::size_t longestScannedObject = 64;
        Json object = Json::object();
        auto& members = object.get_ref<Json::object_t&>();
        members.reserve(keys.size());
        if (keys.size() <= longestScannedObject) {
            for (std::size_t i = 0; i < keys.size(); ++i) {
                const auto same =
                    std::ranges::find(members, keys[i], &Json::object_t::value_type::first);
                if (same == members.end()) {
                    members.emplace_back(std::move(keys[i]), std::move(values[i]));
                } else {
                    same->second = std::move(values[i]);
                }
            }
        } else {
            std::unordered_map<std::string_view, Json*> byKey;
            for (std::size_t i = 0; i < keys.size(); ++i) {
                Json*& slot = byKey[keys[i]];
                if (!slot) {
                    slot = &members.emplace_back(keys[i], nullptr).second;
                }
                *slot = std::move(values[i]);
            }
        }
        return object;
    }

    /// Steps into a container that opens at `depth`; true when it closes at once.
    bool open(std::size_t depth, char closing) {
        if (depth >= maxJsonDepth) {
            throw JsonError("JSON is nested too deeply");
        }
        ++_at;
        skipWhitespace();
        if (_at != _end && *_at == closing) {
            ++_at;
            return true;
        }
        return false;
    }

    /// After a member or element: true for a comma, false for the end of the container.
    bool separatorBefore(char closing) {
        skipWhitespace();
        if (_at != _end && (*_at == ',' || *_at == closing)) {
            return *_at++ == ',';
        }
        failOnToken();
    }

    void expect(char token) {
        if (_at == _end || *_at != token) {
            failOnToken();
        }
    }

    std::string readString() {
        ++_at;
        std::string text(readUnescaped());
        while (true) {
            if (_at == _end) {
                failAt(_end);
            }
            if (*_at == '"') {
                ++_at;
                return text;
            }
            if (*_at != '\\') {
                failAt(_at);
            }
            ++_at;
            unescape(text);
            text += readUnescaped();
        }
    }

    /// Up to the next quote, backslash, control character or end of text.
    std::string_view readUnescaped() {
        const char* start = _at;
        _at = json_plain_bytes::skip(_at, _end);
        while (_at != _end) {
            if (json_plain_bytes::plain[byteAt(_at)]) {
                ++_at;
            } else if (byteAt(_at) >= 0x80) {
                skipUtf8Sequence();
            } else {
                break;
            }
        }
        return {start, _at};
    }

    /// Well-formed UTF-8 only: no overlong forms, no surrogates, nothing beyond U+10FFFF. The
    /// leading byte narrows what the next byte may be; every later byte is 80..BF.
    void skipUtf8Sequence() {
        const std::uint8_t lead = byteAt(_at);
        std::uint8_t low = 0x80;
        std::uint8_t high = 0xBF;
        int following = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            following = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            following = 2;
            low = lead == 0xE0 ? 0xA0 : low;
            high = lead == 0xED ? 0x9F : high;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            following = 3;
            low = lead == 0xF0 ? 0x90 : low;
            high = lead == 0xF4 ? 0x8F : high;
        } else {
            failAt(_at);
        }
        ++_at;
        skipByteIn(low, high);
        for (int i = 1; i < following; ++i) {
            skipByteIn(0x80, 0xBF);
        }
    }

    void skipByteIn(std::uint8_t low, std::uint8_t high) {
        if (_at == _end) {
            failAt(_end);
        }
        if (byteAt(_at) < low || byteAt(_at) > high) {
            failAt(_at);
        }
        ++_at;
    }

    void unescape(std::string& text) {
        if (_at == _end) {
            failAt(_end);
        }
        const char letter = *_at++;
        if (letter == 'u') {
            appendUtf8(text, escapedCodePoint());
            return;
        }
        // Each escape letter, and the byte that it stands for.
        constexpr std::string_view letters = "\"\\/bfnrt";
        constexpr std::string_view bytes = "\"\\/\b\f\n\r\t";
        const std::size_t found = letters.find(letter);
        if (found == std::string_view::npos) {
            failAt(_at - 1);
        }
        text += bytes[found];
    }

    /// After `\u`: one code unit, or a surrogate pair written as two escapes.
    char32_t escapedCodePoint() {
        const char32_t unit = hexQuad();
        if (isLowSurrogate(unit)) {
            failAt(_at - 1);
        }
        if (!isHighSurrogate(unit)) {
            return unit;
        }
        skipExactly("\\u");
        const char32_t low = hexQuad();
        if (!isLowSurrogate(low)) {
            failAt(_at - 1);
        }
        return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }

    char32_t hexQuad() {
        char32_t unit = 0;
        for (int i = 0; i < 4; ++i, ++_at) {
            if (_at == _end) {
                failAt(_end);
            }
            const char c = *_at;
            const int digit = isDigit(c)             ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0) {
                failAt(_at);
            }
            unit = unit * 16 + static_cast<char32_t>(digit);
        }
        return unit;
    }

    Json readNumber() {
        const NumberText number = readNumberText();
        if (number.isInteger()) {
            if (auto integer = integerOf(number)) {
                return *std::move(integer);
            }
        }
        const std::optional<double> real = realOf(number);
        if (!real) {
            failAt(_at - 1);
        }
        return *real;
    }

    NumberText readNumberText() {
        NumberText number{.negative = *_at == '-'};
        const char* start = _at;
        if (number.negative) {
            ++_at;
        }
        number.integer = _at != _end && *_at == '0' ? std::string_view(_at++, 1) : readDigits();
        if (_at != _end && *_at == '.') {
            ++_at;
            number.fraction = readDigits();
        }
        if (_at != _end && (*_at == 'e' || *_at == 'E')) {
            ++_at;
            if (_at != _end && (*_at == '+' || *_at == '-')) {
                number.negativeExponent = *_at++ == '-';
            }
            number.exponent = readDigits();
        }
        number.whole = std::string_view(start, _at);
        return number;
    }

    /// One or more digits.
    std::string_view readDigits() {
        const char* start = _at;
        while (_at != _end && isDigit(*_at)) {
            ++_at;
        }
        if (_at == start) {
            failAt(_at);
        }
        return {start, _at};
    }

    template <typename Value>
    Json literal(std::string_view word, Value value) {
        skipExactly(word);
        return value;
    }

    void skipExactly(std::string_view expected) {
        for (const char c : expected) {
            if (_at == _end) {
                failAt(_end);
            }
            if (*_at != c) {
                failAt(_at);
            }
            ++_at;
        }
    }

    void skipWhitespace() {
        while (_at != _end && isWhitespace(*_at)) {
            ++_at;
        }
    }

    /// The library skips a byte order mark before the document, and refuses a broken one.
    void skipByteOrderMark() {
        if (_at != _end && byteAt(_at) == 0xEF) {
            skipExactly("\xEF\xBB\xBF");
        }
    }

    /// The library reads an unexpected token to its end before it fails, so it names the token's
    /// last byte, or the byte where the token itself goes wrong.
    [[noreturn]] void failOnToken() {
        if (_at == _end) {
            failAt(_end);
        }
        if (startsScalar(*_at)) {
            std::ignore = readValue(0);
        } else {
            ++_at;
        }
        failAt(_at - 1);
    }

    /// The library counts the byte where it fails as read, and the end of the text as one more.
    [[noreturn]] void failAt(const char* byte) const {
        throw JsonError("invalid JSON at byte " + std::to_string(byte - _begin + 1));
    }

    const char* const _begin;
    const char* _at;
    const char* const _end;
    std::vector<std::string> _keys;
    std::vector<Json> _values;
    const std::optional<std::string_view> _leftOutKey;
    std::string_view _leftOutValue;
    std::size_t _valuesLeft;
    /// What an escape in a skipped string stands for, which is only checked.
    std::string _unescaped;
    std::string _unescapedKey;
    std::string _unescapedInnerKey;
};

} // namespace

Json readJsonDocument(std::string_view utf8, std::size_t mostValues) {
    return JsonParser(utf8, std::nullopt, mostValues).document();
}

bool readJsonMembers(QByteArrayView utf8,
                     const std::function<bool(std::string_view key, Json value)>& take) {
    if (utf8.contains('\0')) {
        throw JsonError("invalid JSON");
    }
    JsonParser parser(std::string_view(utf8.data(), utf8.size()));
    return parser.members(take);
}

bool checkJsonObjectMembers(
    QByteArrayView utf8,
    const std::function<void(std::string_view key, std::string_view value)>& take,
    JsonFollowedArray followed) {
    if (utf8.contains('\0')) {
        throw JsonError("invalid JSON");
    }
    JsonParser parser(std::string_view(utf8.data(), utf8.size()));
    return parser.checkMembers(take, followed);
}

JsonWithoutMember parseJsonWithout(QByteArrayView utf8, std::string_view key) {
    if (utf8.contains('\0')) {
        throw JsonError("invalid JSON");
    }
    JsonParser parser(std::string_view(utf8.data(), utf8.size()), key);
    Json document = parser.document();
    return {.document = std::move(document), .value = parser.leftOutValue()};
}

} // namespace orvel
