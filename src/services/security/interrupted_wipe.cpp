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
#include "utils/files.h"
#include "utils/folder_tree.h"
#include "utils/literals.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcInterrupted, "orvel.wipe")

/// The files of the preference database, its log and the log's index among them.
QStringList preferenceFiles(const AppFolders& folders) {
    const QString database = folders.preferencesPath();
    return {database, database + u"-wal"_s, database + u"-shm"_s};
}

bool anyPreferenceFileLeft(const AppFolders& folders) {
    return std::ranges::any_of(preferenceFiles(folders),
                               [](const QString& path) { return QFileInfo::exists(path); });
}

/// The profile's preferences, open unless their files could not be read or replaced. A store that
/// cannot be opened cannot be cleared, and still holds what the wipe is to remove: its files go,
/// and a new store takes their place.
QCoro::Task<std::unique_ptr<PreferenceStore>>
openedPreferences(const AppFolders& folders, std::unique_ptr<PreferenceReadAhead> preferencesRead) {
    auto preferences = preferencesRead
                           ? std::make_unique<PreferenceStore>(std::move(preferencesRead))
                           : std::make_unique<PreferenceStore>(folders.preferencesPath());
    try {
        co_await preferences->open();
        co_return preferences;
    } catch (const PreferenceException& error) {
        qCWarning(lcInterrupted) << "The preferences cannot be read, and are deleted:"
                                 << error.what();
    }
    co_await offThread(
        [files = preferenceFiles(folders)] { std::ranges::for_each(files, deleteFileQuietly); });
    preferences = std::make_unique<PreferenceStore>(folders.preferencesPath());
    try {
        co_await preferences->open();
    } catch (const PreferenceException& error) {
        // The wipe reports it, and the folders go all the same.
        qCWarning(lcInterrupted) << "The preferences cannot be replaced:" << error.what();
    }
    co_return preferences;
}

/// The same wipe that the user started, on stores of its own that are gone before the application
/// opens its own on the same files.
QCoro::Task<> wipeAgain(AppFolders folders, std::unique_ptr<PreferenceReadAhead> preferencesRead) {
    auto preferences = co_await openedPreferences(folders, std::move(preferencesRead));
    SystemKeychain keychain;
    EncryptedSecureStore secrets(folders.secretsPath(), keychain);
    ExportedFileRegistry registry(secrets);
    // Settings of the wiped profile that could be neither read nor deleted are still on the disk:
    // the marker stays, and the next start tries again.
    EmergencyDeleteService wipe(
        secrets, *preferences, registry, folders,
        {.leavesWorkBehind = [folders, preferencesOpen = preferences->isOpen()] {
            return !preferencesOpen && anyPreferenceFileLeft(folders);
        }});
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
