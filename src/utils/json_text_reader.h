#pragma once

#include "utils/json_array_visitor.h"
#include "utils/json_codec.h"
#include "utils/json_field_reads.h"

#include <QByteArrayView>

#include <QVarLengthArray>

#include <cstdint>
#include <forward_list>
#include <string>
#include <string_view>
#include <vector>

namespace orvel {

/// Reads the fields of a record straight from its JSON text, exactly as `JsonReader` reads them
/// from the tree that `parseJson` builds of that text: the same values, defaults and failures.
/// Texts without escapes, whole numbers and truth values are decoded where they stand, and any
/// other value is built as a tree when it is first asked for, so that a record of plain fields
/// costs no tree. The text must outlive the reader.
class JsonTextReader : public JsonFieldReads<JsonTextReader> {
public:
    /// Throws `JsonError` where `parseJson` would, and then unless the document is an object. The
    /// objects in the array of the member `followed` names are handed on as the text is checked.
    explicit JsonTextReader(QByteArrayView utf8, JsonFollowedArray followed = {});

    template <typename T>
    [[nodiscard]] T require(Key key) const {
        const Member* member = find(key);
        if (member) {
            if (auto value = decodeInPlace<T>(member->text)) {
                return std::move(*value);
            }
        }
        try {
            return decodeJson<T>(member ? built(*member) : null());
        } catch (const JsonError& error) {
            throwForKey(key, error);
        }
    }

    template <typename T>
    [[nodiscard]] std::optional<T> tryGet(Key key) const {
        const Member* member = find(key);
        if (!member || member->text == "null") {
            return std::nullopt;
        }
        if (auto value = decodeInPlace<T>(member->text)) {
            return value;
        }
        return tryDecodeJson<T>(built(*member));
    }

    /// As `JsonFieldReads::getShared`, converting a plain text only when `texts` lacks it.
    [[nodiscard]] QString getShared(Key key, TextPool& texts) const;
    /// As `JsonFieldReads::getShared`, comparing a plain text with `likely` without converting it.
    [[nodiscard]] QString getShared(Key key, TextPool& texts, const QString& likely) const;

    [[nodiscard]] std::optional<Timestamp> timeIfValid(Key key) const;

    /// Null when missing.
    [[nodiscard]] const Json& raw(Key key) const;
    /// Present and not null.
    [[nodiscard]] bool has(Key key) const;
    /// The value's text where it stands, empty when the key is missing.
    [[nodiscard]] std::string_view text(Key key) const;

private:
    struct Member {
        std::string_view key;
        std::string_view text;
        /// A later member has the same key, and so holds, as in the tree.
        bool superseded = false;
    };

    [[nodiscard]] const Member* find(Key key) const;
    [[nodiscard]] const Json& built(const Member& member) const;
    [[nodiscard]] static const Json& null();

    /// The text of a string without escapes, between its quotes; nothing for any other value.
    [[nodiscard]] static std::optional<std::string_view> plainText(std::string_view text);
    [[nodiscard]] static std::optional<qint64> plainInteger(std::string_view text);

    /// The value when the text says it plainly, and nothing when only decoding the built value can
    /// tell, which also gives the failures.
    template <typename T>
    [[nodiscard]] static std::optional<T> decodeInPlace(std::string_view text) {
        if constexpr (detail::isOptional<T>) {
            if (text == "null") {
                return std::make_optional(T());
            }
            auto value = decodeInPlace<typename T::value_type>(text);
            if (!value) {
                return std::nullopt;
            }
            return std::make_optional<T>(std::move(value));
        } else if constexpr (std::is_same_v<T, QString>) {
            const auto plain = plainText(text);
            return plain ? std::make_optional(QString::fromUtf8(QByteArrayView(*plain)))
                         : std::nullopt;
        } else if constexpr (std::is_same_v<T, Timestamp>) {
            const auto plain = plainText(text);
            return plain ? Timestamp::tryParseUtf8(*plain) : std::nullopt;
        } else if constexpr (std::is_same_v<T, bool>) {
            return text == "true"    ? std::optional(true)
                   : text == "false" ? std::optional(false)
                                     : std::nullopt;
        } else if constexpr (std::is_integral_v<T>) {
            const auto integer = plainInteger(text);
            return integer && std::in_range<T>(*integer) ? std::optional(static_cast<T>(*integer))
                                                         : std::nullopt;
        } else {
            return std::nullopt;
        }
    }

    /// In the order of the text. Of a repeated key the last member holds, as in the tree.
    QVarLengthArray<Member, 32> _members;
    KeyMarks _keyMarks;
    /// Where the next search starts, at the member found last: a record is read in about the order
    /// in which it is written, and a key is often asked whether it is there before it is read.
    mutable qsizetype _nextPlace = 0;
    /// Keys that had escapes, unescaped.
    std::forward_list<std::string> _unescapedKeys;
    /// The values built so far, in the places of their members. Sized once, when the first is
    /// built, so that what it hands out stays in place.
    mutable std::vector<std::optional<Json>> _built;
};

} // namespace orvel
