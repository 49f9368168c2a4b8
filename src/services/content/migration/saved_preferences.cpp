/*
 * Takes a snapshot of some preferences in the constructor and writes it back in `restore`. Each
 * value sits in a variant, and the alternative it holds picks the setter on the way back, so a new
 * type needs both a getter in `read` and a branch in `restore`. Restoring leaves the snapshot
 * unchanged.
 */
#include "services/content/migration/saved_preferences.h"

#include "platform/preferences/preference_store.h"

namespace orvel {

SavedPreferences::SavedPreferences(const PreferenceStore& preferences, const QStringList& keys) {
    for (const QString& key : keys) {
        _values.emplace_back(key, read(preferences, key));
    }
}

SavedPreferences::Value SavedPreferences::read(const PreferenceStore& preferences,
                                               const QString& key) {
    if (!preferences.containsKey(key)) {
        return {};
    }
    // Rows are tried first: the store answers for a plain value with a type exception, which here
    // only means to go on.
    try {
        return preferences.rows(key);
    } catch (const PreferenceTypeException&) {
        // A plain value: one of the getters below knows its type.
    }
    const auto attempt = [&](auto getter) -> std::optional<Value> {
        try {
            if (auto value = (preferences.*getter)(key)) {
                return Value(std::move(*value));
            }
        } catch (const PreferenceTypeException&) {
            // Another getter knows the type.
        }
        return std::nullopt;
    };
    // All five getters run before the loop starts, and the first in this order with a value wins.
    // For a stored `true`, `getString` yields nothing and `getBool` gives the value.
    for (auto value : {attempt(&PreferenceStore::getString), attempt(&PreferenceStore::getBool),
                       attempt(&PreferenceStore::getInt), attempt(&PreferenceStore::getDouble),
                       attempt(&PreferenceStore::getStringList)}) {
        if (value) {
            return std::move(*value);
        }
    }
    return {};
}

void SavedPreferences::restore(PreferenceStore& preferences) const {
    for (const auto& [key, value] : _values) {
        std::visit(
            [&preferences, &key]<typename T>(const T& held) {
                if constexpr (std::is_same_v<T, std::monostate>) {
                    preferences.remove(key);
                } else if constexpr (std::is_same_v<T, QString>) {
                    preferences.setString(key, held);
                } else if constexpr (std::is_same_v<T, bool>) {
                    preferences.setBool(key, held);
                } else if constexpr (std::is_same_v<T, qint64>) {
                    preferences.setInt(key, held);
                } else if constexpr (std::is_same_v<T, double>) {
                    preferences.setDouble(key, held);
                } else if constexpr (std::is_same_v<T, QStringList>) {
                    preferences.setStringList(key, held);
                } else {
                    // Only rows are left for this branch. What the key holds by now goes first, so
                    // that they do not meet a plain value.
                    preferences.remove(key);
                    preferences.replaceRows(key, held);
                }
            },
            value);
    }
}

} // namespace orvel
