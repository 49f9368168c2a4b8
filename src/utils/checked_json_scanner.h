#pragma once

#include "utils/json.h"

#include <cstring>
#include <string>
#include <string_view>

namespace orvel {

/// Steps through the text of a value that has already been read as JSON, so it looks only at what
/// its reader needs and never meets a malformed token.
class CheckedJsonScanner {
public:
    explicit CheckedJsonScanner(std::string_view text)
        : _at(text.data()), _end(text.data() + text.size()) {}

    /// The first byte of what comes next, or NUL at the end.
    [[nodiscard]] char peek() {
        skipWhitespace();
        return _at == _end ? '\0' : *_at;
    }

    /// Past the first byte of what comes next.
    void step() {
        skipWhitespace();
        ++_at;
    }

    /// After an element or a member: true for a comma, false for the end of the container.
    [[nodiscard]] bool next() {
        const char separator = peek();
        ++_at;
        return separator == ',';
    }

    /// A member's name and its colon. Valid until the next call.
    [[nodiscard]] std::string_view key() {
        const std::string_view quoted = value();
        skipWhitespace();
        ++_at;
        const std::string_view name = quoted.substr(1, quoted.size() - 2);
        if (name.find('\\') == std::string_view::npos) {
            return name;
        }
        _unescapedKey = parseJson(QByteArrayView(quoted)).get_ref<const std::string&>();
        return _unescapedKey;
    }

    /// The text of the next value, which is skipped.
    [[nodiscard]] std::string_view value() {
        skipWhitespace();
        const char* start = _at;
        if (*_at == '"') {
            skipString();
        } else if (*_at == '[' || *_at == '{') {
            skipContainer();
        } else {
            while (_at != _end &&
                   std::string_view(",]} \t\n\r").find(*_at) == std::string_view::npos) {
                ++_at;
            }
        }
        return {start, _at};
    }

private:
    void skipWhitespace() {
        while (_at != _end && (*_at == ' ' || *_at == '\t' || *_at == '\n' || *_at == '\r')) {
            ++_at;
        }
    }

    void skipString() {
        ++_at;
        while (true) {
            _at = static_cast<const char*>(std::memchr(_at, '"', _end - _at));
            // A quote is escaped when an odd number of backslashes stands before it; the string's
            // opening quote ends that run at the latest.
            const char* run = _at;
            while (run[-1] == '\\') {
                --run;
            }
            ++_at;
            if ((_at - 1 - run) % 2 == 0) {
                return;
            }
        }
    }

    void skipContainer() {
        int depth = 0;
        do {
            if (*_at == '"') {
                skipString();
                continue;
            }
            if (*_at == '[' || *_at == '{') {
                ++depth;
            } else if (*_at == ']' || *_at == '}') {
                --depth;
            }
            ++_at;
        } while (depth > 0);
    }

    const char* _at;
    const char* const _end;
    std::string _unescapedKey;
};

/// Whether `test` holds for a member of the object whose text is `object`, given the member's key
/// and the text of its value. Any other value has no members.
template <typename Test>
bool anyJsonMember(std::string_view object, Test test) {
    CheckedJsonScanner in(object);
    if (in.peek() != '{') {
        return false;
    }
    in.step();
    if (in.peek() == '}') {
        return false;
    }
    do {
        const std::string_view key = in.key();
        if (test(key, in.value())) {
            return true;
        }
    } while (in.next());
    return false;
}

/// Whether `test` holds for an element of the array whose text is `array`, given the element's
/// text. Any other value has no elements.
template <typename Test>
bool anyJsonElement(std::string_view array, Test test) {
    CheckedJsonScanner in(array);
    if (in.peek() != '[') {
        return false;
    }
    in.step();
    if (in.peek() == ']') {
        return false;
    }
    do {
        if (test(in.value())) {
            return true;
        }
    } while (in.next());
    return false;
}

} // namespace orvel
