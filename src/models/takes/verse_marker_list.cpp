/*
 * Holds a take's verse markers either as decoded objects or as a stretch of the stored record that
 * is decoded when first needed. Since decoding comes late, a separate check looks at each marker's
 * raw values while the record is scanned, and raises its first fault in `finish`. Questions about
 * texts are answered from the raw JSON where possible. Editing copies the decoded markers into the
 * list and lets go of the stored form.
 */
#include "models/takes/verse_marker_list.h"

#include "utils/checked_json_scanner.h"
#include "utils/json.h"
#include "utils/json_codec.h"
#include "utils/json_parser.h"
#include "utils/stored_json_slice.h"
#include "utils/text.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

namespace orvel {
namespace {

// At most 32 bytes of the value are quoted, so a huge value does not end up in the message.
[[noreturn]] void refuse(std::string_view key, std::string_view expected, std::string_view found) {
    throw JsonError("\"" + std::string(key) + "\": expected " + std::string(expected) + ", found " +
                    std::string(found.empty() ? "nothing" : found.substr(0, 32)));
}

// Works on raw JSON, where a string keeps its quotes, so the text "null" is not taken for a null.
bool isAbsent(std::string_view value) {
    return value.empty() || value == "null";
}

/// Decoding reads a whole number, never a real such as 5.0, and only one that `Integer` holds.
template <typename Integer>
void checkInteger(std::string_view key, std::string_view value, bool required) {
    if (isAbsent(value)) {
        if (required) {
            refuse(key, "integer", value);
        }
        return;
    }
    qint64 number = 0;
    const char* begin = std::to_address(value.begin());
    const char* end = std::to_address(value.end());
    const auto [stop, error] = std::from_chars(begin, end, number);
    // Parsed as 64 bits first and then held against the wanted type: 3000000000 is refused for an
    // int but passes for a qint64. For 5.0 the parser stops at the dot, before the end, and the
    // value is refused.
    if (error != std::errc() || stop != end || !std::in_range<Integer>(number)) {
        refuse(key, "an integer in range", value);
    }
}

void checkText(std::string_view key, std::string_view value) {
    // The first character is enough to tell a string from other JSON values.
    if (!isAbsent(value) && value.front() != '"') {
        refuse(key, "string", value);
    }
}

/// Decides as `isBlank` would of the decoded text, converting only a text that is not plain ASCII.
bool isStoredTextBlank(std::string_view value) {
    if (isAbsent(value)) {
        return true;
    }
    // Cuts off the quotes, so the value must be a JSON string, as checkText demands.
    const std::string_view text = value.substr(1, value.size() - 2);
    // A backslash starts an escape, which may stand for white space or for a letter, so such a
    // text has to be decoded before it can be judged.
    if (std::ranges::all_of(text, [](char c) { return c != '\\' && (c & 0x80) == 0; })) {
        return std::ranges::all_of(text, [](char c) { return isWhitespace(QChar::fromLatin1(c)); });
    }
    return isBlank(
        QString::fromStdString(parseJson(QByteArrayView(value)).get_ref<const std::string&>()));
}

/// Whether the text under `name` of some stored marker is not blank. Of a repeated key the last
/// value holds, as in decoding.
bool anyStoredMarkerHasText(std::string_view markers, std::string_view name) {
    return anyJsonElement(markers, [name](std::string_view marker) {
        // Stays empty when the marker lacks the key, which then counts as blank.
        std::string_view text;
        (void)anyJsonMember(marker, [&](std::string_view key, std::string_view value) {
            if (key == name) {
                text = value;
            }
            return false;
        });
        return !isStoredTextBlank(text);
    });
}

} // namespace

struct VerseMarkerList::Stored : StoredJsonSlice<List> {
    using StoredJsonSlice::StoredJsonSlice;
};

VerseMarkerList VerseMarkerList::fromStoredRecord(QByteArray record, qsizetype from,
                                                  qsizetype size) {
    VerseMarkerList list;
    list._stored = std::make_shared<Stored>(std::move(record), from, size);
    return list;
}

const VerseMarkerList::List& VerseMarkerList::list() const {
    if (!_stored) {
        return _markers;
    }
    // The stored form may be null instead of an array, which stands for no markers.
    return _stored->value([](QByteArrayView text) {
        const Json json = parseJson(text);
        return json.is_null() ? List() : decodeJson<List>(json);
    });
}

bool VerseMarkerList::isDecoded() const {
    return !_stored || _stored->isDecoded();
}

bool VerseMarkerList::anyHasText(QString TranslationVerseMarker::* text) const {
    // Only these two members have a known key in the stored form. For any other the name is null,
    // and the decoded markers are asked.
    const char* const name = text == &TranslationVerseMarker::backTranslation ? "backTranslation"
                             : text == &TranslationVerseMarker::transcription ? "transcription"
                                                                              : nullptr;
    if (name && !isDecoded()) {
        const auto stored = _stored->readStored(
            [name](std::string_view markers) { return anyStoredMarkerHasText(markers, name); });
        // The stored form may give no answer, and then the decoded list below decides.
        if (stored) {
            return *stored;
        }
    }
    return std::ranges::any_of(list(), [text](const auto& each) { return !isBlank(each.*text); });
}

VerseMarkerList::List& VerseMarkerList::edit() {
    if (_stored) {
        // The copy must come before the reset: list() returns a reference into the stored form,
        // which the reset may destroy. Another list that holds the same stored form is not changed
        // by the edit.
        _markers = list();
        _stored.reset();
    }
    return _markers;
}

bool operator==(const VerseMarkerList& a, const VerseMarkerList& b) {
    // Two lists with the same stored form are equal without decoding. Otherwise both sides are
    // decoded to compare them.
    return (a._stored && a._stored == b._stored) || a.list() == b.list();
}

void StoredVerseMarkerCheck::arrayStarts() {
    // Starts afresh, so that a fault or a half-read marker from an earlier array does not count
    // against this one.
    _marker = {};
    _fault.reset();
}

void StoredVerseMarkerCheck::member(std::string_view key, std::string_view value) {
    std::string_view* known = key == "verseStart"        ? &_marker.verseStart
                              : key == "verseEnd"        ? &_marker.verseEnd
                              : key == "positionMs"      ? &_marker.positionMs
                              : key == "backTranslation" ? &_marker.backTranslation
                              : key == "transcription"   ? &_marker.transcription
                                                         : nullptr;
    // A later value replaces an earlier one for the same key, and unknown keys are passed over.
    if (known) {
        *known = value;
    }
}

void StoredVerseMarkerCheck::elementEnds(std::string_view element, bool isObject) {
    // Emptied even when a fault is already noted. Otherwise a marker without "verseStart" would
    // pass with the value of the marker before it.
    const Fields marker = std::exchange(_marker, {});
    // The first faulty marker decides the message; later ones are not checked.
    if (_fault) {
        return;
    }
    // The record is still being checked, so a fault is only noted: a fault of its text comes first.
    try {
        if (!isObject) {
            refuse("verseMarkers", "an array of objects", element);
        }
        // The checks run in the order in which TranslationVerseMarker::fromJson reads the fields,
        // so of several faults in one marker the earliest field is named.
        checkInteger<int>("verseStart", marker.verseStart, true);
        checkInteger<int>("verseEnd", marker.verseEnd, false);
        checkInteger<qint64>("positionMs", marker.positionMs, true);
        checkText("backTranslation", marker.backTranslation);
        checkText("transcription", marker.transcription);
    } catch (const JsonError& fault) {
        _fault = fault.what();
    }
}

void StoredVerseMarkerCheck::finish(std::string_view markers) const {
    if (isAbsent(markers)) {
        return;
    }
    // Tested before the noted fault, since a value that is no array has no markers to blame. An
    // empty value has already returned above, so there is a first character to read.
    if (markers.front() != '[') {
        refuse("verseMarkers", "array", markers);
    }
    if (_fault) {
        throw JsonError(*_fault);
    }
}

} // namespace orvel
