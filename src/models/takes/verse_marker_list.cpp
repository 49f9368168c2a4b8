#include "models/takes/verse_marker_list.h"

#include "utils/json.h"
#include "utils/json_record.h"

#include <atomic>
#include <mutex>

namespace orvel {
namespace {

constexpr JsonReader::Key markersKey = "verseMarkers";

void checkText(const JsonReader& in, JsonReader::Key key) {
    // Only a value that is not text fails to decode, and then this throws what decoding would.
    if (in.has(key) && !in.raw(key).is_string()) {
        (void)in.require<QString>(key);
    }
}

void checkMarker(const Json& json) {
    const JsonReader in(json);
    (void)in.require<int>("verseStart");
    (void)in.optional<int>("verseEnd");
    (void)in.require<qint64>("positionMs");
    checkText(in, "backTranslation");
    checkText(in, "transcription");
}

} // namespace

struct VerseMarkerList::Stored {
    explicit Stored(QByteArray bytes) : record(std::move(bytes)) {}

    std::once_flag decoding;
    std::atomic<bool> decoded = false;
    QByteArray record;
    List markers;
};

VerseMarkerList VerseMarkerList::fromStoredRecord(QByteArray record) {
    VerseMarkerList list;
    list._stored = std::make_shared<Stored>(std::move(record));
    return list;
}

const VerseMarkerList::List& VerseMarkerList::list() const {
    if (!_stored) {
        return _markers;
    }
    Stored& stored = *_stored;
    std::call_once(stored.decoding, [&stored] {
        const Json json = parseJson(QByteArrayView(stored.record));
        stored.markers = JsonReader(json).get<List>(markersKey);
        stored.record = {};
        stored.decoded.store(true, std::memory_order_release);
    });
    return stored.markers;
}

bool VerseMarkerList::isDecoded() const {
    return !_stored || _stored->decoded.load(std::memory_order_acquire);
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

void checkVerseMarkersJson(const Json& markers) {
    for (const Json& marker : jsonItems(markers)) {
        checkMarker(marker);
    }
}

} // namespace orvel
