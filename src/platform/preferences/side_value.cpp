/*
 * Serves a value's bytes from memory until they are dropped, and from the database by id
 * afterwards. Copies of a handle share one state, so an id assigned or bytes dropped through one
 * copy show in the others.
 */
#include "platform/preferences/side_value.h"

#include "platform/preferences/preference_database.h"

#include <mutex>

namespace orvel {

struct SideValue::State {
    std::mutex mutex;
    std::optional<QByteArray> unsavedBytes;
    qint64 id = 0;
    // Weak, so a handle that outlives its database reads as none rather than keeping it alive.
    std::weak_ptr<PreferenceDatabase> home;
};

SideValue::SideValue(QByteArray bytes) : _state(std::make_shared<State>()) {
    _state->unsavedBytes = std::move(bytes);
}

std::optional<QByteArray> SideValue::read() const {
    if (!_state) {
        return std::nullopt;
    }
    const std::scoped_lock lock(_state->mutex);
    // Held bytes win even once an id is assigned, since the database may not have them yet.
    if (_state->unsavedBytes) {
        return _state->unsavedBytes;
    }
    const auto home = _state->home.lock();
    return home ? home->readSideValue(_state->id) : std::nullopt;
}

SideValue SideValue::stored(qint64 id, std::weak_ptr<PreferenceDatabase> home) {
    SideValue value;
    value._state = std::make_shared<State>();
    value.assignTo(id, std::move(home));
    return value;
}

qint64 SideValue::id() const {
    return _state ? _state->id : 0;
}

bool SideValue::livesIn(const PreferenceDatabase* database) const {
    return _state->home.lock().get() == database;
}

void SideValue::assignTo(qint64 id, std::weak_ptr<PreferenceDatabase> home) const {
    const std::scoped_lock lock(_state->mutex);
    _state->id = id;
    _state->home = std::move(home);
}

// Must follow a successful commit: from here on `read` has only the stored copy.
void SideValue::dropBytesOnceStored() const {
    const std::scoped_lock lock(_state->mutex);
    _state->unsavedBytes.reset();
}

} // namespace orvel
