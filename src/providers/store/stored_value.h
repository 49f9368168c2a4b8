#pragma once

#include "utils/json_fwd.h"

#include <QStringList>

#include <optional>

// Small values that are kept whole under one preference key. `T` is QString, QStringList, bool,
// qint64 or double.

namespace orvel {

class StoreCore;

/// Nothing when the key is absent or cannot be read. The latter is logged.
template <typename T>
[[nodiscard]] std::optional<T> storedValue(const StoreCore& core, const QString& key);

/// Null unless the key holds JSON text.
[[nodiscard]] Json storedJson(const StoreCore& core, const QString& key);

template <typename T>
void saveValue(StoreCore& core, const QString& key, const T& value);

void saveJson(StoreCore& core, const QString& key, const Json& json);
void removeValue(StoreCore& core, const QString& key);

} // namespace orvel
