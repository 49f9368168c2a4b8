#include "models/key_terms/key_term_map.h"

#include "models/key_terms/key_term_audio_path.h"
#include "utils/json.h"
#include "utils/json_codec.h"

#include <atomic>
#include <mutex>

namespace orvel {

struct KeyTermMap::Stored {
    Stored(QByteArray bytes, qsizetype from, qsizetype size, QString supportDir)
        : record(std::move(bytes)), from(from), size(size), supportDir(std::move(supportDir)) {}

    std::once_flag decoding;
    std::atomic<bool> decoded = false;
    /// Shared with the project's row as it was read, so that holding it copies nothing.
    QByteArray record;
    qsizetype from;
    qsizetype size;
    QString supportDir;
    Map terms;
};

KeyTermMap KeyTermMap::fromStoredRecord(QByteArray record, qsizetype from, qsizetype size,
                                        QString supportDir) {
    KeyTermMap map;
    map._stored = std::make_shared<Stored>(std::move(record), from, size, std::move(supportDir));
    return map;
}

const KeyTermMap::Map& KeyTermMap::map() const {
    if (!_stored) {
        return _terms;
    }
    Stored& stored = *_stored;
    std::call_once(stored.decoding, [&stored] {
        const Json json = parseJson(QByteArrayView(stored.record).sliced(stored.from, stored.size));
        stored.terms = withResolvedKeyTermAudio(keyTermsFromJson(json), stored.supportDir).map();
        stored.record = {};
        stored.decoded.store(true, std::memory_order_release);
    });
    return stored.terms;
}

bool KeyTermMap::isDecoded() const {
    return !_stored || _stored->decoded.load(std::memory_order_acquire);
}

KeyTermMap::Map& KeyTermMap::edit() {
    if (_stored) {
        _terms = map();
        _stored.reset();
    }
    return _terms;
}

bool operator==(const KeyTermMap& a, const KeyTermMap& b) {
    return (a._stored && a._stored == b._stored) || a.map() == b.map();
}

KeyTermMap keyTermsFromJson(const Json& json) {
    KeyTermMap::Map terms = decodeValidEntries<ProjectKeyTerm>(json);
    for (const QString& id : terms.keys()) {
        terms[id].id = id;
    }
    return terms;
}

} // namespace orvel
