#pragma once

#include "platform/folders/app_folders.h"
#include "platform/preferences/preference_read_ahead.h"
#include "platform/preferences/preference_store.h"
#include "platform/secrets/encrypted_secure_store.h"
#include "platform/secrets/keychain.h"

#include <memory>

namespace orvel {

/// Begins to read the preferences at `path` as the application reads them: the comments, which the
/// first screen does not show, are left on the disk to be read beside it.
[[nodiscard]] std::unique_ptr<PreferenceReadAhead> readPreferencesAhead(const QString& path);

/// The stores of one profile on the disk, opened as the application opens them. They outlive the
/// services of the install that runs on them.
struct ProfileStores {
    /// `preferencesRead`, if given, has begun to read this profile's preferences.
    explicit ProfileStores(AppFolders folders,
                           std::unique_ptr<PreferenceReadAhead> preferencesRead = nullptr);

    AppFolders folders;
    PreferenceStore preferences;
    SystemKeychain keychain;
    EncryptedSecureStore secrets{folders, keychain};
};

} // namespace orvel
