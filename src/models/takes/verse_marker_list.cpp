#include "models/takes/verse_marker_list.h"

#include "utils/checked_json_scanner.h"
#include "utils/json.h"
#include "utils/json_codec.h"
#include "utils/json_parser.h"
#include "utils/text.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace orvel {
namespace {

[[noreturn]] void refuse(std::string_view key, std::string_view expected, std::string_view found) {
    throw JsonError("\"" + std::string(key) + "\": expected " + std::string(expected) + ", found " +
                    std::string(found.empty() ? "nothing" : found.substr(0, 32)));
}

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
    if (error != std::errc() || stop != end || !std::in_range<Integer>(number)) {
        refuse(key, "an integer in range", value);
    }
}

void checkText(std::string_view key, std::string_view value) {
    if (!isAbsent(value) && value.front() != '"') {
        refuse(key, "string", value);
    }
}

/// Decides as `isBlank` would of the decoded text, converting only a text that is not plain ASCII.
bool isStoredTextBlank(std::string_view value) {
    if (isAbsent(value)) {
        return true;
    }
    const std::string_view text = value.substr(1, value.size() - 2);
    if (std::ranges::all_of(text, [](char c) { return c != '\\' && (c & 0x80) == 0; })) {
        return std::ranges::all_of(text, [](char c) { return isWhitespace(QChar::fromLatin1(c)); });
    }
    return isBlank(
        QString::fromStdString(parseJson(QByteArrayView(value)).get_ref<const std::string&>()));
}

/// Whether the text under `name` of some stored marker is not blank. Of a repeated key the last
/// value holds, as in decoding.
bool anyStoredMarkerHasText(std::string_view markers, std::string_view name) {
    CheckedJsonScanner in(markers);
    if (in.peek() != '[') {
        return false;
    }
    in.step();
    if (in.peek() == ']') {
        return false;
    }
    do {
        in.step();
        std::string_view text;
        if (in.peek() == '}') {
            in.step();
        } else {
            do {
                const bool wanted = in.key() == name;
                const std::string_view value = in.value();
                if (wanted) {
                    text = value;
                }
            } while (in.next());
        }
        if (!isStoredTextBlank(text)) {
            return true;
        }
    } while (in.next());
    return false;
}

} // namespace

struct VerseMarkerList::Stored {
    Stored(QByteArray bytes, qsizetype from, qsizetype size)
        : record(std::move(bytes)), from(from), size(size) {}

    std::once_flag decoding;
    std::atomic<bool> decoded = false;
    /// Guards `record` against being dropped while it is read without decoding.
    std::mutex recordLock;
    /// Shared with the take's other fields as they were read, so that holding it copies nothing.
    QByteArray record;
    qsizetype from;
    qsizetype size;
    List markers;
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
    Stored& stored = *_stored;
    std::call_once(stored.decoding, [&stored] {
        const Json json = parseJson(QByteArrayView(stored.record).sliced(stored.from, stored.size));
        stored.markers = json.is_null() ? List() : decodeJson<List>(json);
        {
            const std::lock_guard lock(stored.recordLock);
            stored.record = {};
        }
        stored.decoded.store(true, std::memory_order_release);
    });
    return stored.markers;
}

bool VerseMarkerList::isDecoded() const {
    return !_stored || _stored->decoded.load(std::memory_order_acquire);
}

bool VerseMarkerList::anyHasText(QString TranslationVerseMarker::* text) const {
    const char* const name = text == &TranslationVerseMarker::backTranslation ? "backTranslation"
                             : text == &TranslationVerseMarker::transcription ? "transcription"
                                                                              : nullptr;
    if (name && !isDecoded()) {
        const std::lock_guard lock(_stored->recordLock);
        if (!_stored->record.isNull()) {
            return anyStoredMarkerHasText(
                std::string_view(_stored->record.constData() + _stored->from, _stored->size), name);
        }
    }
    return std::ranges::any_of(list(), [text](const auto& each) { return !isBlank(each.*text); });
}

VerseMarkerList::List& VerseMarkerList::edit() {
    if (_stored) {
        _markers = list();
        _stored.reset();
    }
    return _markers;
}

bool operator==(const VerseMarkerList& a, const VerseMarkerList& b) {
    return (a._stored && a._stored == b._stored) || a.list() == b.list();
}

void StoredVerseMarkerCheck::arrayStarts() {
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
    if (known) {
        *known = value;
    }
}

void StoredVerseMarkerCheck::elementEnds(std::string_view element, bool isObject) {
    const Fields marker = std::exchange(_marker, {});
    if (_fault) {
        return;
    }
    // The record is still being checked, so a fault is only noted: a fault of its text comes first.
    try {
        if (!isObject) {
            refuse("verseMarkers", "an array of objects", element);
        }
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
    if (markers.front() != '[') {
        refuse("verseMarkers", "array", markers);
    }
    if (_fault) {
        throw JsonError(*_fault);
    }
}

} // namespace orvel
