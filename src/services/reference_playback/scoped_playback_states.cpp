/*
 * Keeps the states of all scopes in one hash under joined keys, so a lookup is direct while
 * forgetting a scope walks over every entry.
 */
#include "services/reference_playback/scoped_playback_states.h"

#include "utils/literals.h"

#include <iterator>

namespace orvel {

QString ScopedPlaybackStates::scopedKey(const QString& scope, const QString& key) {
    return scope + u"::"_s + key;
}

PreservedPlaybackState ScopedPlaybackStates::value(const QString& scope, const QString& key) const {
    return _states.value(scopedKey(scope, key));
}

void ScopedPlaybackStates::insert(const QString& scope, const QString& key,
                                  const PreservedPlaybackState& state) {
    _states.insert(scopedKey(scope, key), state);
}

void ScopedPlaybackStates::removeScope(const QString& scope) {
    // The separator belongs to the prefix: scope "p1" gives "p1::", which matches "p1::a" but not
    // "p10::a".
    const QString prefix = scopedKey(scope, {});
    for (auto it = _states.begin(); it != _states.end();) {
        it = it.key().startsWith(prefix) ? _states.erase(it) : std::next(it);
    }
}

} // namespace orvel
