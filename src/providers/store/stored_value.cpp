/*
 * Reads and writes single preference values, choosing the `PreferenceStore` getter or setter from
 * the value's type at compile time. Reads go straight to the core's preferences, while writes and
 * removals go to `StoreCore::save` as closures, together with their key. JSON takes the QString
 * route as text.
 */
#include "providers/store/stored_value.h"

#include "platform/preferences/preference_store.h"
#include "providers/store/store_core.h"
#include "utils/json.h"

#include <QLoggingCategory>

#include <tuple>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(valueLog, "orvel.store")

template <typename T>
struct Access {
    std::optional<T> (PreferenceStore::*read)(const QString&) const;
    // Scalars go by value and the rest by const reference, because a pointer to a setter converts
    // only when its parameter type matches exactly.
    void (PreferenceStore::*write)(const QString&,
                                   std::conditional_t<std::is_scalar_v<T>, T, const T&>);
};

// Looked up by type with `std::get`, so a type that is missing or listed twice does not compile.
constexpr std::tuple accessByType{
    Access<QString>{&PreferenceStore::getString, &PreferenceStore::setString},
    Access<QStringList>{&PreferenceStore::getStringList, &PreferenceStore::setStringList},
    Access<bool>{&PreferenceStore::getBool, &PreferenceStore::setBool},
    Access<qint64>{&PreferenceStore::getInt, &PreferenceStore::setInt},
    Access<double>{&PreferenceStore::getDouble, &PreferenceStore::setDouble},
};

} // namespace

template <typename T>
std::optional<T> storedValue(const StoreCore& core, const QString& key) {
    try {
        return std::invoke(std::get<Access<T>>(accessByType).read, core.preferences(), key);
    } catch (const std::exception& error) {
        qCWarning(valueLog) << "While loading persisted state at startup:" << error.what();
        return std::nullopt;
    }
}

template <typename T>
void saveValue(StoreCore& core, const QString& key, const T& value) {
    // Key and value are captured by copy, so the closure does not depend on how long the caller's
    // references live.
    core.save(
        [key, value](PreferenceStore& preferences) {
            std::invoke(std::get<Access<T>>(accessByType).write, preferences, key, value);
        },
        {.key = key});
}

// The header only declares the templates, so a new type needs its two instantiations here as well
// as an entry in `accessByType`.
template std::optional<QString> storedValue(const StoreCore&, const QString&);
template std::optional<QStringList> storedValue(const StoreCore&, const QString&);
template std::optional<bool> storedValue(const StoreCore&, const QString&);
template std::optional<qint64> storedValue(const StoreCore&, const QString&);
template std::optional<double> storedValue(const StoreCore&, const QString&);
template void saveValue(StoreCore&, const QString&, const QString&);
template void saveValue(StoreCore&, const QString&, const QStringList&);
template void saveValue(StoreCore&, const QString&, const bool&);
template void saveValue(StoreCore&, const QString&, const qint64&);
template void saveValue(StoreCore&, const QString&, const double&);

Json storedJson(const StoreCore& core, const QString& key) {
    const auto text = storedValue<QString>(core, key);
    // An absent key, a failed read and malformed text all end as null.
    return text ? tryParseJson(QStringView(*text)).value_or(Json()) : Json();
}

void saveJson(StoreCore& core, const QString& key, const Json& json) {
    saveValue(core, key, toJsonText(json));
}

void removeValue(StoreCore& core, const QString& key) {
    core.save([key](PreferenceStore& preferences) { preferences.remove(key); }, {.key = key});
}

} // namespace orvel
