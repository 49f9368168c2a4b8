#include "utils/json_member_stream.h"

#include "utils/json_parser.h"

#include <algorithm>

namespace orvel {
namespace {

/// As the reader sees it.
constexpr bool isJsonWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

/// `members` as an object of their own, after `opening` and before a closing brace, made at once.
QByteArray asObject(QByteArrayView opening, QByteArrayView members) {
    QByteArray object;
    object.reserve(opening.size() + members.size() + 1);
    object.append(opening).append(members).append('}');
    return object;
}

} // namespace

std::optional<qsizetype> JsonSeparatorScanner::scan(QByteArrayView piece) {
    std::optional<qsizetype> last;
    _opening.reset();
    _closing.reset();
    for (qsizetype at = 0; at < piece.size(); ++at) {
        const char c = piece[at];
        if (_inString) {
            if (_escaped) {
                _escaped = false;
            } else if (c == '\\') {
                _escaped = true;
            } else if (c == '"') {
                _inString = false;
            }
            continue;
        }
        switch (c) {
        case '"':
            _inString = true;
            break;
        case '{':
        case '[':
            if (_depth == 0 && !_opened && c == '{') {
                _opened = true;
                _opening = at;
            }
            ++_depth;
            break;
        case '}':
        case ']':
            if (--_depth == 0 && _opened && !_closed) {
                _closed = true;
                _closing = at;
            }
            break;
        case ',':
            if (_depth == 1 && _opened && !_closed) {
                ++_separators;
                last = at;
            }
            break;
        default:
            break;
        }
    }
    return last;
}

JsonMemberStream::JsonMemberStream(Take take) : _take(std::move(take)) {}

bool JsonMemberStream::feed(QByteArrayView piece) {
    if (_stopped) {
        return false;
    }
    const qsizetype start = _pending.size();
    // Made at its size, from what followed the last member read and the piece: the text held
    // never grows past that, where appending to it would let it grow piece by piece.
    QByteArray pending;
    pending.reserve(start + piece.size());
    pending.append(_pending).append(piece);
    _pending = std::move(pending);
    const auto separator = _scanner.scan(piece);
    if (const auto opening = _scanner.opening()) {
        _opening = start + *opening;
    }
    if (const auto closing = _scanner.closing()) {
        _closing = start + *closing;
    }
    if (!separator) {
        return true;
    }
    // Every member before the separator is complete: they are read as an object of their own.
    const qsizetype end = start + *separator;
    const QByteArrayView text = QByteArrayView(_pending).first(end);
    if (_readAny) {
        readMembers(asObject("{", text), text);
    } else {
        readMembers(asObject({}, text), text.sliced(*_opening + 1));
    }
    _pending.remove(0, end + 1);
    if (_closing) {
        *_closing -= end + 1;
    }
    return !_stopped;
}

bool JsonMemberStream::finish() {
    if (_stopped) {
        return _isObject;
    }
    if (!_readAny) {
        // The whole document is still here.
        readMembers(_pending, std::nullopt);
    } else {
        const QByteArrayView rest(_pending);
        readMembers('{' + _pending, _closing ? rest.first(*_closing) : rest);
    }
    _pending.clear();
    return _isObject;
}

void JsonMemberStream::readMembers(QByteArrayView text, std::optional<QByteArrayView> members) {
    // Read apart, "{" or "," followed by nothing but blanks would be an empty object.
    if (members && std::ranges::all_of(*members, isJsonWhitespace)) {
        throw JsonError("invalid JSON: a member is missing");
    }
    bool declined = false;
    const bool isObject =
        readJsonMembers(text, [this, &declined](std::string_view key, Json value) {
            declined = !_take(key, std::move(value));
            return !declined;
        });
    _readAny = true;
    _isObject = isObject;
    _stopped = declined || !isObject;
}

} // namespace orvel
