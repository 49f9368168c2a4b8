/*
 * Reads and writes the content language choice as one JSON object, with "*" standing for all
 * languages in the store and nullopt in memory.
 */
#include "providers/settings/content_language_preference.h"

#include "providers/store/stored_value.h"
#include "utils/json_record.h"
#include "utils/literals.h"

#include <QSet>

namespace orvel {
namespace {

const auto preferenceKey = u"content_language_preference"_s;
const auto allLanguages = u"*"_s;

/// The codes that are not empty and not `skipped`, each once, in their order.
QStringList distinctCodes(const QStringList& codes, const QString& skipped) {
    // The list keeps the order and the set makes the test for repeats quick. With "*" skipped, the
    // codes "fr", "*", "sw", "fr" give "fr", "sw".
    QStringList kept;
    QSet<QString> seen;
    for (const QString& code : codes) {
        if (!code.isEmpty() && code != skipped && !seen.contains(code)) {
            seen.insert(code);
            kept.append(code);
        }
    }
    return kept;
}

} // namespace

std::optional<ContentLanguagePreference> ContentLanguagePreference::load(const StoreCore& core) {
    const Json stored = storedJson(core, preferenceKey);
    if (!stored.is_object()) {
        return std::nullopt;
    }
    const JsonReader reader(stored);
    const QString language = reader.lenient<QString>("language");
    if (language.isEmpty()) {
        return std::nullopt;
    }
    ContentLanguagePreference preference;
    // The default nullopt already means all languages, so "*" needs no assignment.
    if (language != allLanguages) {
        preference.language = language;
    }
    preference.recent = distinctCodes(reader.validItems<QString>("recent"), allLanguages);
    return preference;
}

void ContentLanguagePreference::save(StoreCore& core, const std::optional<QString>& language,
                                     const QStringList& recent) {
    JsonWriter json;
    json.set("language", language.value_or(allLanguages));
    // "*" is not skipped here; load drops it from the recent list.
    json.set("recent", distinctCodes(recent, {}));
    saveJson(core, preferenceKey, json.take());
}

} // namespace orvel
