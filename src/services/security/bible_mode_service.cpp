/*
 * Keeps one flag, whether the mode is on, in memory and in the secure store. `initialize` loads it
 * and has to finish before the other calls can rely on it. After that, existing projects or a
 * project name with a known digest turn it on through `unlock`, and nothing but a new `initialize`
 * turns it off.
 */
#include "services/security/bible_mode_service.h"

#include "platform/preferences/preference_store.h"
#include "platform/secrets/secure_store.h"
#include "services/security/secure_store_keys.h"
#include "utils/async.h"
#include "utils/hash.h"
#include "utils/text.h"

namespace orvel {
namespace {

constexpr auto unlockedValue = "true"_L1;

} // namespace

QStringList configuredUnlockDigests() {
    return splitWords(QString::fromLatin1(ORVEL_UNLOCK_DIGESTS).toLower().replace(u',', u' '));
}

BibleModeService::BibleModeService(SecureStore& store, const PreferenceStore& preferences,
                                   QStringList unlockDigests)
    : _store(store), _preferences(preferences), _unlockDigests(std::move(unlockDigests)) {}

QCoro::Task<> BibleModeService::initialize() {
    try {
        const auto stored = co_await guarded(this, _store.read(secure_keys::bibleModeUnlocked));
        _unlocked = stored == unlockedValue;
    } catch (const std::exception&) {
        _unlocked = false;
    }
}

QCoro::Task<bool> BibleModeService::migrateIfNeeded() {
    if (_unlocked) {
        co_return true;
    }
    try {
        const QString projects = _preferences.getString(u"projects"_s).value_or(QString());
        // An empty list of projects may be stored as "[]", which counts as none. Other text is not
        // parsed and counts as projects.
        if (projects.isEmpty() || projects == "[]"_L1) {
            co_return false;
        }
        co_await unlock();
        co_return true;
    } catch (const std::exception&) {
        co_return false;
    }
}

QCoro::Task<bool> BibleModeService::tryUnlock(QString projectName) {
    // Lower-cased and trimmed before hashing, so " Name " and "name" give the same digest.
    if (!_unlocked && _unlockDigests.contains(sha256Hex(trim(projectName.toLower())))) {
        co_await unlock();
    }
    co_return _unlocked;
}

QCoro::Task<> BibleModeService::unlock() {
    _unlocked = true;
    return guarded(this, _store.write(secure_keys::bibleModeUnlocked, unlockedValue));
}

} // namespace orvel
