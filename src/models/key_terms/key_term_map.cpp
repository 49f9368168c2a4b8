#include "models/key_terms/key_term_map.h"

#include "models/key_terms/key_term_audio_path.h"
#include "utils/json.h"
#include "utils/json_codec.h"
#include "utils/stored_json_slice.h"

namespace orvel {

struct KeyTermMap::Stored {
    Stored(QByteArray record, qsizetype from, qsizetype size, QString supportDir)
        : terms(std::move(record), from, size), supportDir(std::move(supportDir)) {}

    StoredJsonSlice<Map> terms;
    QString supportDir;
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
    return _stored->terms.value([this](QByteArrayView text) {
        return withResolvedKeyTermAudio(keyTermsFromJson(parseJson(text)), _stored->supportDir)
            .map();
    });
}

bool KeyTermMap::isDecoded() const {
    return !_stored || _stored->terms.isDecoded();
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
