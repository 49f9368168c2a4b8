#include "app/fresh_install.h"

#include "platform/preferences/preference_store.h"
#include "utils/json_record.h"
#include "utils/text.h"

#include <algorithm>

namespace orvel {

bool hasAnyStoredProjects(const std::optional<QString>& storedText) {
    if (!storedText || isBlank(*storedText)) {
        return false;
    }
    const auto decoded = tryParseJson(*storedText);
    return !decoded || (decoded->is_array() && !decoded->empty());
}

bool hasAppLocalInstallState(const QStringList& preferenceKeys) {
    return std::ranges::any_of(preferenceKeys, [](const QString& key) {
        return key != storedProjectsKey && !key.startsWith(reservedPreferencePrefix);
    });
}

bool shouldDiscardSecureStorageForFreshInstall(bool hasIdentity, bool hasStoredProjects,
                                               const QStringList& preferenceKeys) {
    return hasIdentity && !preferenceKeys.contains(installMarkerKey) && !hasStoredProjects &&
           !hasAppLocalInstallState(preferenceKeys);
}

bool isEmptiedStore(const QStringList& preferenceKeys) {
    return preferenceKeys.isEmpty();
}

} // namespace orvel
