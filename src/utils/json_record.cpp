/*
 * Reads and writes JSON objects key by key and keeps track of the members nobody asked for, so
 * that they can be written back. Every lookup ends in `find`, which marks the member's place in
 * `_asked`; `unknownFields` collects what is still unmarked, so it belongs after the last read.
 * The writer gathers keys and values in two parallel vectors, which `take` encodes as one object.
 */
#include "utils/json_record.h"

#include "utils/clock.h"
#include "utils/uuid.h"

#include <algorithm>
#include <tuple>

namespace orvel {

JsonReader::JsonReader(const Json& object) : _object(&object) {
    const auto& members = jsonMembers(object);
    // One flag for each member, in the order in which `jsonMembers` walks them; `find` and
    // `unknownFields` count places in that same order.
    _asked.insert(_asked.cend(), std::ssize(members), false);
    for (const auto& [name, value] : members) {
        std::ignore = _keyMarks.add(name);
    }
}

JsonReader JsonReader::orEmpty(const Json& json) {
    // Static, because the reader keeps only a pointer to its object and would outlast a local one.
    static const Json empty = Json::object();
    return JsonReader(json.is_object() ? json : empty);
}

std::optional<Timestamp> JsonReader::timeIfValid(Key key) const {
    if (const Json& value = raw(key); value.is_string()) {
        return Timestamp::tryParseUtf8(value.get_ref<const std::string&>());
    }
    return Timestamp::tryParse(get<QString>(key));
}

Timestamp JsonReader::timeOrNow(Key key) const {
    const auto time = timeIfValid(key);
    return time ? *time : SystemClock().now();
}

QString JsonReader::idOrNew(Key key) const {
    const auto id = get<QString>(key);
    return id.isEmpty() ? newUuid() : id;
}

JsonReader JsonReader::object(Key key) const {
    const Json& value = raw(key);
    // Null passes, so {"a": null} and {} both give a reader without keys.
    if (!value.is_null() && !value.is_object()) {
        throwForKey(key, JsonError("expected object"));
    }
    return orEmpty(value);
}

const Json& JsonReader::array(Key key) const {
    static const Json empty = Json::array();
    const Json& value = raw(key);
    if (!value.is_null() && !value.is_array()) {
        throwForKey(key, JsonError("expected array"));
    }
    return value.is_null() ? empty : value;
}

const Json& JsonReader::raw(Key key) const {
    static const Json null;
    const Json* value = find(key);
    return value ? *value : null;
}

bool JsonReader::has(Key key) const {
    return !raw(key).is_null();
}

// This marks the key as asked, as `has` does: a key that was merely tested no longer counts as
// unknown.
bool JsonReader::containsKey(Key key) const {
    return find(key) != nullptr;
}

UnknownFields JsonReader::unknownFields() const {
    std::vector<std::string> keys;
    std::vector<Json> values;
    for (qsizetype index = 0; const auto& [key, value] : jsonMembers(*_object)) {
        if (!_asked[index++]) {
            keys.push_back(key);
            values.push_back(value);
        }
    }
    return UnknownFields(detail::encodeMembers(std::move(keys), std::move(values)));
}

const Json* JsonReader::find(Key key) const {
    // Only a "no" from the marks is final; after a "maybe" the names themselves are compared.
    if (!_keyMarks.mayHold(key)) {
        return nullptr;
    }
    for (qsizetype index = 0; const auto& [name, value] : jsonMembers(*_object)) {
        if (name == key) {
            _asked[index] = true;
            return &value;
        }
        ++index;
    }
    return nullptr;
}

JsonWriter::JsonWriter() = default;

JsonWriter::JsonWriter(const UnknownFields& unknown) {
    addUnknownFields(unknown);
}

JsonWriter::~JsonWriter() = default;

JsonWriter& JsonWriter::setUtc(Key key, const std::optional<Timestamp>& time) {
    return time ? set(key, time->toUtc()) : *this;
}

JsonWriter& JsonWriter::addUnknownFields(const UnknownFields& unknown) {
    // Fixed before the loop, so preserved keys are compared with the earlier ones and not with
    // each other. With a and b written, preserved b and c add c alone.
    const auto writtenCount = std::ssize(_keys);
    for (const auto& [key, value] : jsonMembers(unknown.json())) {
        // Taken anew on each pass, as `push_back` may move the vector's storage and end older
        // iterators.
        const auto writtenEnd = _keys.begin() + writtenCount;
        if (std::find(_keys.begin(), writtenEnd, key) == writtenEnd) {
            _keys.push_back(key);
            _values.push_back(value);
        }
    }
    return *this;
}

Json JsonWriter::take() {
    return detail::encodeMembers(std::exchange(_keys, {}), std::exchange(_values, {}));
}

// The place of a key in `_keys` is the place of its value in `_values`, so both must grow
// together.
JsonWriter& JsonWriter::put(Key key, Json value) {
    if (const auto written = std::ranges::find(_keys, key); written != _keys.end()) {
        *(_values.begin() + (written - _keys.begin())) = std::move(value);
    } else {
        _keys.emplace_back(key);
        _values.push_back(std::move(value));
    }
    return *this;
}

UnknownFields unknownJsonFields(const Json& object,
                                std::initializer_list<std::string_view> knownKeys) {
    const JsonReader reader = JsonReader::orEmpty(object);
    for (const std::string_view key : knownKeys) {
        // Called for the mark it leaves in `_asked`; the value is of no interest.
        std::ignore = reader.raw(key);
    }
    return reader.unknownFields();
}

} // namespace orvel
