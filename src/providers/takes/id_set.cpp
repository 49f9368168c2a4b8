#include "providers/takes/id_set.h"

namespace orvel {
namespace {

/// Up to this many ids, comparing each costs less than hashing one.
constexpr qsizetype idsFoundByWalking = 16;

} // namespace

void IdSet::insert(const QString& id) {
    if (!contains(id)) {
        insertNew(id);
    }
}

void IdSet::insertNew(const QString& id) {
    Q_ASSERT(!contains(id));
    _ids.append(id);
    if (!_places.isEmpty()) {
        _places.insert(id, _ids.size() - 1);
    }
}

void IdSet::remove(const QString& id) {
    const qsizetype place = placeOf(id);
    if (place < 0) {
        return;
    }
    const qsizetype last = _ids.size() - 1;
    if (place != last) {
        _ids[place] = std::move(_ids[last]);
        if (!_places.isEmpty()) {
            _places.insert(_ids[place], place);
        }
    }
    _ids.removeLast();
    _places.remove(id);
    // Half the limit, so that a set at the limit does not hash and unhash at every change.
    if (_ids.size() <= idsFoundByWalking / 2) {
        _places = {};
    }
    if (_ids.isEmpty()) {
        _ids = {};
    }
}

qsizetype IdSet::placeOf(const QString& id) const {
    if (_places.isEmpty() && _ids.size() > idsFoundByWalking) {
        _places.reserve(_ids.size());
        for (qsizetype place = 0; place < _ids.size(); ++place) {
            _places.insert(_ids[place], place);
        }
    }
    if (!_places.isEmpty()) {
        return _places.value(id, -1);
    }
    return _ids.indexOf(id);
}

} // namespace orvel
