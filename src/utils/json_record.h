#pragma once

#include "utils/json_codec.h"
#include "utils/json_field_reads.h"

#include <QVarLengthArray>

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace orvel {

/// Reads the fields of a record from a JSON object, which must outlive the reader. A missing key
/// and null are alike. Strict reads throw `JsonError` for a wrong type; lenient reads never throw.
class JsonReader : public JsonFieldReads<JsonReader> {
public:
    /// Throws `JsonError` unless `object` is one.
    explicit JsonReader(const Json& object);
    explicit JsonReader(Json&&) = delete;

    /// Reads any value that is not an object as an object without keys.
    [[nodiscard]] static JsonReader orEmpty(const Json& json);
    static JsonReader orEmpty(Json&&) = delete;

    /// Strict; also throws when the key is missing.
    template <typename T>
    [[nodiscard]] T require(Key key) const {
        try {
            return decodeJson<T>(raw(key));
        } catch (const JsonError& error) {
            throwForKey(key, error);
        }
    }

    /// Strict. Assigns to `field`, whose present value is the default.
    template <typename T>
    void read(Key key, T& field) const {
        if (has(key)) {
            field = require<T>(key);
        }
    }

    /// Strict about the value being text, but text that is no time gives nothing.
    [[nodiscard]] std::optional<Timestamp> timeIfValid(Key key) const;
    /// The same, with the computer's present time in the place of nothing.
    [[nodiscard]] Timestamp timeOrNow(Key key) const;

    /// Strict. A new UUID when the text is missing or empty.
    [[nodiscard]] QString idOrNew(Key key) const;

    /// Lenient.
    template <typename T>
    [[nodiscard]] std::optional<T> tryGet(Key key) const {
        return tryDecodeJson<T>(raw(key));
    }

    /// Lenient: an integer that another program wrote, read by `rule`.
    [[nodiscard]] std::optional<qint64> outsideInteger(Key key,
                                                       const OutsideInteger& rule = {}) const {
        return readOutsideInteger(raw(key), rule);
    }

    /// Lenient: the elements of a list that read as `T`.
    template <typename T>
    [[nodiscard]] QList<T> validItems(Key key) const {
        return decodeValidItems<T>(raw(key));
    }

    /// Lenient: the entries of an object that read as `T`.
    template <typename T>
    [[nodiscard]] OrderedMap<QString, T> validEntries(Key key) const {
        return decodeValidEntries<T>(raw(key));
    }

    /// Strict: a nested object or list, empty when missing.
    [[nodiscard]] JsonReader object(Key key) const;
    [[nodiscard]] const Json& array(Key key) const;

    /// Null when missing.
    [[nodiscard]] const Json& raw(Key key) const;
    /// Present and not null.
    [[nodiscard]] bool has(Key key) const;
    /// Present, even if null.
    [[nodiscard]] bool containsKey(Key key) const;

    [[nodiscard]] const Json& json() const { return *_object; }

    /// Every key that no call so far has asked for.
    [[nodiscard]] UnknownFields unknownFields() const;

private:
    [[nodiscard]] const Json* find(Key key) const;

    const Json* _object;
    mutable QVarLengthArray<bool, 64> _asked;
    KeyMarks _keyMarks;
};

/// Writes the fields of a record in the order of the calls. Setting a key again replaces its value
/// and keeps its place.
class JsonWriter {
public:
    using Key = std::string_view;

    JsonWriter();
    /// Starts with the preserved keys, so that they come first.
    explicit JsonWriter(const UnknownFields& unknown);
    ~JsonWriter();

    /// An empty optional is written as null.
    template <typename T>
    JsonWriter& set(Key key, const T& value) {
        return put(key, encodeJson(value));
    }

    template <typename T>
    JsonWriter& setIf(bool condition, Key key, const T& value) {
        return condition ? set(key, value) : *this;
    }

    template <typename T>
    JsonWriter& setIfPresent(Key key, const std::optional<T>& value) {
        return setIf(value.has_value(), key, value);
    }

    template <typename T>
    JsonWriter& setIfNotEmpty(Key key, const T& value) {
        return setIf(value.size() != 0, key, value);
    }

    template <typename T>
    JsonWriter& setUnless(Key key, const T& value, const std::type_identity_t<T>& usual) {
        return setIf(value != usual, key, value);
    }

    /// Writes the time in UTC, and nothing when it is absent.
    JsonWriter& setUtc(Key key, const std::optional<Timestamp>& time);

    /// Appends the preserved keys; a key that is already written wins.
    JsonWriter& addUnknownFields(const UnknownFields& unknown);

    /// The object. Leaves the writer empty.
    [[nodiscard]] Json take();

private:
    JsonWriter& put(Key key, Json value);

    std::vector<std::string> _keys;
    std::vector<Json> _values;
};

/// The entries of `object` whose keys are not among `knownKeys`, in their order.
[[nodiscard]] UnknownFields unknownJsonFields(const Json& object,
                                              std::initializer_list<std::string_view> knownKeys);

} // namespace orvel
