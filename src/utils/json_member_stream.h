#pragma once

#include "utils/json.h"

#include <QByteArray>

#include <functional>
#include <optional>
#include <string_view>

namespace orvel {

/// Follows the text of a document as it arrives, just far enough to find the commas between the
/// members of the object that the document is: strings and nesting, nothing else.
class JsonSeparatorScanner {
public:
    /// `piece` continues the text; positions are counted within it. Gives the last separator.
    std::optional<qsizetype> scan(QByteArrayView piece);

    /// Separators found so far.
    [[nodiscard]] qsizetype separators() const { return _separators; }
    /// In the last piece scanned: the brace that opens the document, and the one that closes it.
    [[nodiscard]] std::optional<qsizetype> opening() const { return _opening; }
    [[nodiscard]] std::optional<qsizetype> closing() const { return _closing; }

private:
    qsizetype _separators = 0;
    std::optional<qsizetype> _opening;
    std::optional<qsizetype> _closing;
    int _depth = 0;
    bool _opened = false;
    bool _closed = false;
    bool _inString = false;
    bool _escaped = false;
};

/// Reads a document that is an object one member at a time, as `readJsonMembers` does, while its
/// text arrives in pieces: of the text it holds only what follows the last complete member, so a
/// document of many megabytes is never held whole. It hands on the same members in the same order,
/// gives the same answer and refuses the same documents; a refusal may name another byte, and once
/// `take` has stopped, the rest of the text is not read.
class JsonMemberStream {
public:
    using Take = std::function<bool(std::string_view key, Json value)>;

    explicit JsonMemberStream(Take take);

    /// The next piece of the text. False once nothing more is wanted: the document is no object,
    /// or `take` has stopped. Throws `JsonError` for a fault in the members complete so far.
    bool feed(QByteArrayView piece);

    /// What `readJsonMembers` gives for the whole text. Throws `JsonError`.
    [[nodiscard]] bool finish();

private:
    /// `members` is the part of `text` between its braces, which must hold a member.
    void readMembers(QByteArrayView text, std::optional<QByteArrayView> members);

    Take _take;
    JsonSeparatorScanner _scanner;
    /// The text that follows the last member read.
    QByteArray _pending;
    /// In `_pending`, before any member is read: the brace that opens the document.
    std::optional<qsizetype> _opening;
    /// In `_pending`: the brace that closes the document.
    std::optional<qsizetype> _closing;
    bool _readAny = false;
    bool _isObject = true;
    bool _stopped = false;
};

} // namespace orvel
