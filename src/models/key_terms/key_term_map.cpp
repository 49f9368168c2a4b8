#include "models/key_terms/key_term_map.h"

#include "models/key_terms/key_term_audio_path.h"
#include "utils/json.h"
#include "utils/json_codec.h"
#include "utils/stored_json_slice.h"

#include <algorithm>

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
    map._origin = std::make_shared<const Origin>();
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
    _origin.reset();
    _touched.clear();
    return terms();
}

KeyTermMap::Map& KeyTermMap::terms() {
    if (_stored) {
        _terms = map();
        _stored.reset();
    }
    return _terms;
}

void KeyTermMap::noteTouched(const QString& id) {
    // A line whose notes have grown large starts afresh, and its next comparison with a map of
    // the old line reads every term once. Every comparison and every save of the line reads the
    // terms noted, so a whole Bible's glossary filled in bulk would otherwise have each later
    // edit read thousands.
    constexpr qsizetype fewest = 64;
    constexpr qsizetype most = 256;
    if (!_origin || _touched.size() > std::clamp(size() / 8, fewest, most)) {
        _origin = std::make_shared<const Origin>();
        _touched.clear();
    }
    _touched.insert(id);
}

std::optional<QSet<QString>> KeyTermMap::changedSince(const KeyTermMap& other) const {
    if (!_origin || _origin != other._origin) {
        return std::nullopt;
    }
    return _touched + other._touched;
}

namespace {

/// Whether the maps hold the same terms under `ids`, each at the same place when `inOrder`.
bool agreeOn(const KeyTermMap& a, const KeyTermMap& b, const QSet<QString>& ids, bool inOrder) {
    return a.size() == b.size() && std::ranges::all_of(ids, [&](const QString& id) {
               const ProjectKeyTerm* ours = a.find(id);
               const ProjectKeyTerm* theirs = b.find(id);
               if (!ours || !theirs) {
                   return ours == theirs;
               }
               return *ours == *theirs && (!inOrder || a.map().placeOf(id) == b.map().placeOf(id));
           });
}

} // namespace

bool KeyTermMap::sameInOrder(const KeyTermMap& a, const KeyTermMap& b) {
    // The terms that neither changed keep their order, so the changed ones at the same places
    // leave the others at the same places too.
    const std::optional<QSet<QString>> changed = a.changedSince(b);
    return changed ? agreeOn(a, b, *changed, true) : std::ranges::equal(a.map(), b.map());
}

bool operator==(const KeyTermMap& a, const KeyTermMap& b) {
    if (a._stored && a._stored == b._stored) {
        return true;
    }
    const std::optional<QSet<QString>> changed = a.changedSince(b);
    return changed ? agreeOn(a, b, *changed, false) : a.map() == b.map();
}

KeyTermMap keyTermsFromJson(const Json& json) {
    KeyTermMap::Map terms = decodeValidEntries<ProjectKeyTerm>(json);
    for (const QString& id : terms.keys()) {
        terms[id].id = id;
    }
    return terms;
}

} // namespace orvel
