#include "services/security/interrupted_wipe.h"

#include "platform/folders/app_folders.h"
#include "platform/preferences/preference_read_ahead.h"
#include "platform/preferences/preference_store.h"
#include "platform/secrets/encrypted_secure_store.h"
#include "platform/secrets/keychain.h"
#include "services/security/emergency_delete_marker.h"
#include "services/security/emergency_delete_service.h"
#include "services/security/exported_file_registry.h"
#include "utils/async.h"

#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcInterrupted, "orvel.wipe")

/// The same wipe that the user started, on stores of its own that are gone before the application
/// opens its own on the same files.
QCoro::Task<> wipeAgain(AppFolders folders, std::unique_ptr<PreferenceReadAhead> preferencesRead) {
    auto preferences = preferencesRead
                           ? std::make_unique<PreferenceStore>(std::move(preferencesRead))
                           : std::make_unique<PreferenceStore>(folders.preferencesPath());
    try {
        co_await preferences->open();
    } catch (const PreferenceException& error) {
        // The wipe reports it, and the folders go all the same.
        qCWarning(lcInterrupted) << "The preferences cannot be read:" << error.what();
    }
    SystemKeychain keychain;
    EncryptedSecureStore secrets(folders.secretsPath(), keychain);
    ExportedFileRegistry registry(secrets);
    EmergencyDeleteService wipe(secrets, *preferences, registry, std::move(folders));
    try {
        co_await wipe.run([] {});
    } catch (const EmergencyDeleteIncomplete& incomplete) {
        qCWarning(lcInterrupted) << "The unfinished wipe ended with a failure:"
                                 << incomplete.what();
    }
}

} // namespace

QCoro::Task<std::unique_ptr<PreferenceReadAhead>>
finishInterruptedWipe(AppFolders folders, std::unique_ptr<PreferenceReadAhead> preferencesRead,
                      std::function<void()> finishing) {
    try {
        if (!hasEmergencyDeleteMarker(folders)) {
            co_return preferencesRead;
        }
    } catch (const FolderException&) {
        // The start says why the profile cannot be opened.
        co_return preferencesRead;
    }
    if (!readEmergencyDeleteMarker(folders)) {
        removeEmergencyDeleteMarker(folders);
        co_return preferencesRead;
    }
    qCInfo(lcInterrupted) << "Finishing an emergency wipe that was cut short";
    finishing();
    co_await wipeAgain(std::move(folders), std::move(preferencesRead));
    co_return nullptr;
}

} // namespace orvel
