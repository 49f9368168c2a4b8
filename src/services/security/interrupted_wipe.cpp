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
QCoro::Task<> wipeAgain(AppFolders folders, EmergencyDeleteMarker marker,
                        std::unique_ptr<PreferenceReadAhead> preferencesRead) {
    auto preferences = co_await openedPreferences(folders, std::move(preferencesRead));
    const bool preferencesOpen = preferences->isOpen();
    SystemKeychain keychain;
    EncryptedSecureStore secrets(folders.secretsPath(), keychain);
    ExportedFileRegistry registry(secrets);
    EmergencyDeleteService wipe(secrets, *preferences, registry, folders);
    try {
        co_await wipe.run([] {});
    } catch (const EmergencyDeleteIncomplete& incomplete) {
        qCWarning(lcInterrupted) << "The unfinished wipe ended with a failure:"
                                 << incomplete.what();
    }
    if (!preferencesOpen && anyPreferenceFileLeft(folders)) {
        // The settings of the wiped profile are still on the disk: the next start tries again.
        co_await offThreadPromptly([&folders, &marker] {
            try {
                writeEmergencyDeleteMarker(folders, marker);
            } catch (const FileError& error) {
                qCWarning(lcInterrupted) << "The unfinished wipe leaves no marker:" << error.what();
            }
        });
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
    auto marker = readEmergencyDeleteMarker(folders);
    if (!marker) {
        removeEmergencyDeleteMarker(folders);
        co_return preferencesRead;
    }
    qCInfo(lcInterrupted) << "Finishing an emergency wipe that was cut short";
    finishing();
    co_await wipeAgain(std::move(folders), std::move(*marker), std::move(preferencesRead));
    co_return nullptr;
}

} // namespace orvel
