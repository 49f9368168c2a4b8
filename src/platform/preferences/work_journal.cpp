/*
 * Keeps one JSON value as text under a fixed key in the preference store.
 */
#include "platform/preferences/work_journal.h"

#include "platform/preferences/preference_store.h"
#include "utils/json.h"

namespace orvel {

WorkJournal::WorkJournal(PreferenceStore& preferences, QString key)
    : _preferences(preferences), _key(std::move(key)) {}

std::optional<Json> WorkJournal::read() const {
    return readWorkJournal(_preferences, _key);
}

QCoro::Task<bool> WorkJournal::write(Json note) const {
    _preferences.setString(_key, toJsonText(note));
    // The flush follows the set, so its answer covers this note.
    co_return co_await _preferences.flush();
}

void WorkJournal::clear() const {
    _preferences.remove(_key);
}

std::optional<Json> readWorkJournal(const PreferenceStore& preferences, const QString& key) {
    try {
        const auto text = preferences.getString(key);
        return text && !text->isEmpty() ? tryParseJson(QStringView(*text)) : std::nullopt;
    } catch (const PreferenceException&) {
        // A lookup that throws gives the same none as an absent, empty or unparsable note, so a
        // caller cannot tell them apart.
        return std::nullopt;
    }
}

} // namespace orvel
