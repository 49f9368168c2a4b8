#pragma once

#include "utils/task.h"

#include <QObject>
#include <QStringList>

namespace orvel {

class PreferenceStore;
class SecureStore;

/// The digests that this build was given, as lower-case hexadecimal.
[[nodiscard]] QStringList configuredUnlockDigests();

/// The hidden scripture mode: off on a new install, and on for good once the first project was
/// given one of a few names.
class BibleModeService : public QObject {
public:
    BibleModeService(SecureStore& store, const PreferenceStore& preferences,
                     QStringList unlockDigests = configuredUnlockDigests());

    [[nodiscard]] bool isUnlocked() const { return _unlocked; }

    /// Never fails: a store that cannot be read means off.
    [[nodiscard]] QCoro::Task<> initialize();
    /// Turns the mode on for an install that already has projects. Never fails.
    [[nodiscard]] QCoro::Task<bool> migrateIfNeeded();
    /// Whether the mode is on afterwards. Throws when it cannot be stored.
    [[nodiscard]] QCoro::Task<bool> tryUnlock(QString projectName);

private:
    QCoro::Task<> unlock();

    SecureStore& _store;
    const PreferenceStore& _preferences;
    QStringList _unlockDigests;
    bool _unlocked = false;
};

} // namespace orvel
