/*
 * Judges whether an identity in secure storage outlived an earlier install, from the preference
 * keys and the stored project text alone. The functions only compute an answer; acting on it is
 * left to the caller.
 */
#include "app/fresh_install.h"

#include "platform/preferences/preference_store.h"
#include "utils/json.h"
#include "utils/json_record.h"
#include "utils/text.h"

#include <algorithm>

namespace orvel {

bool hasAnyStoredProjects(const std::optional<QString>& storedText) {
    const std::optional<QStringList> ids = storedProjectIds(storedText);
    return !ids || !ids->isEmpty();
}

std::optional<QStringList> storedProjectIds(const std::optional<QString>& storedText) {
    if (!storedText || isBlank(*storedText)) {
        return QStringList();
    }
    const auto decoded = tryParseJson(*storedText);
    if (!decoded) {
        return std::nullopt;
    }
    QStringList ids;
    if (decoded->is_array()) {
        for (const Json& project : *decoded) {
            // An entry without an id still adds an empty string, so `[{}]` counts as one stored
            // project.
            ids.append(JsonReader::orEmpty(project).tryGet<QString>("id").value_or(QString()));
        }
    }
    return ids;
}

bool hasAppLocalInstallState(const QStringList& preferenceKeys) {
    return std::ranges::any_of(preferenceKeys, [](const QString& key) {
        // The projects key may remain with an empty list, so its content is judged separately.
        return key != storedProjectsKey && !key.startsWith(reservedPreferencePrefix);
    });
}

bool shouldDiscardSecureStorageForFreshInstall(bool hasIdentity, bool hasStoredProjects,
                                               const QStringList& preferenceKeys) {
    return hasIdentity && !preferenceKeys.contains(installMarkerKey) && !hasStoredProjects &&
           !hasAppLocalInstallState(preferenceKeys);
}

// An empty key list also satisfies the discard rule above, so only this check tells the two cases
// apart.
bool isEmptiedStore(const QStringList& preferenceKeys) {
    return preferenceKeys.isEmpty();
}

} // namespace orvel
