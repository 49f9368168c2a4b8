#pragma once

#include "platform/preferences/preference_row.h"

#include <QStringList>
#include <QVariant>

#include <optional>
#include <variant>
#include <vector>

namespace orvel {

class PreferenceStore;

/// The values of some preferences at one moment, of whatever type each holds, so that a switch
/// that fails can put them back. An absent key is restored by removing it.
class SavedPreferences {
public:
    SavedPreferences(const PreferenceStore& preferences, const QStringList& keys);

    void restore(PreferenceStore& preferences) const;

private:
    using Value = std::variant<std::monostate, QString, bool, qint64, double, QStringList,
                               std::vector<PreferenceRow>>;

    [[nodiscard]] static Value read(const PreferenceStore& preferences, const QString& key);

    std::vector<std::pair<QString, Value>> _values;
};

} // namespace orvel
