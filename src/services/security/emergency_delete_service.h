#pragma once

#include "platform/folders/app_folders.h"
#include "services/security/emergency_delete_marker.h"
#include "utils/literals.h"
#include "utils/task.h"

#include <QObject>

#include <exception>
#include <functional>

namespace orvel {

class ExportedFileRegistry;
class PreferenceStore;
class ResourceStorageState;
class SecureStore;

/// A wipe ran to its end, but at least one step failed.
class EmergencyDeleteIncomplete : public std::runtime_error {
public:
    EmergencyDeleteIncomplete(std::exception_ptr firstError, bool identityGone);

    std::exception_ptr firstError;
    /// The identity is confirmed deleted, so the application should end all the same.
    bool identityGone;
};

struct EmergencyDeleteOptions {
    /// The content's folder, where the user has moved it out of the application's own.
    std::function<std::optional<QString>()> resourceRootDirectory{};
    /// Told that the wipe has started, so that a move of the content stops and leaves its
    /// folders to the wipe.
    ResourceStorageState* resourceStorage = nullptr;
    /// Whether the whole of the system's temporary folder may be emptied.
    bool tempIsAppOwned = false;
    /// For each step in the secure store.
    std::chrono::milliseconds storeTimeout = 45s;
    /// For deleting all exported files.
    std::chrono::milliseconds exportDeleteBudget = 45s;
    /// Asked off the main thread once the wipe has ended: whether it left on the disk what a
    /// later start must still remove, so that the marker stays for that start.
    std::function<bool()> leavesWorkBehind{};
};

/// Removes everything that the application keeps on the computer: secrets, preferences, records,
/// folders and exported files. A failed step stops no other.
class EmergencyDeleteService : public QObject {
public:
    EmergencyDeleteService(SecureStore& storage, PreferenceStore& preferences,
                           ExportedFileRegistry& registry, AppFolders folders,
                           EmergencyDeleteOptions options = {});

    /// Throws `EmergencyDeleteIncomplete`. Once the identity is gone the preferences take no more
    /// writes, and the caller ends the process. Until the run ends, a marker in the profile names
    /// the files, and a later run takes in what a marker left by a killed one names.
    [[nodiscard]] QCoro::Task<> run(std::function<void()> clearAppState);

private:
    enum class StepOutcome { done, failed, timedOut };

    /// Runs a step in the secure store within its time limit, and notes its failure.
    QCoro::Task<StepOutcome> attempt(QCoro::Task<> step);
    QCoro::Task<QStringList> loadExports();
    QCoro::Task<bool> wipeSecrets();
    QCoro::Task<> deleteKeys(QStringList keys);
    QCoro::Task<> mopUpSecureStorageResidue();
    QCoro::Task<bool> identityKeyConfirmedGone();
    QCoro::Task<> wipeRecords(std::function<void()> clearAppState);
    QCoro::Task<> wipeFiles(QStringList roots, QStringList exports);
    [[nodiscard]] QCoro::Task<EmergencyDeleteMarker> filesToDelete();
    [[nodiscard]] QCoro::Task<> leaveMarker(EmergencyDeleteMarker files);
    /// Unless `keep` says that the marker is still needed.
    [[nodiscard]] QCoro::Task<> takeMarkerAway(std::function<bool()> keep = {});
    [[nodiscard]] QStringList rootsToWipe() const;
    [[nodiscard]] QCoro::Task<> settleContentMove();
    /// Waits a while for the writes into the content that began before the wipe.
    [[nodiscard]] QCoro::Task<> settleRootWrites();
    /// After a wipe that did not finish, content may be moved again.
    [[nodiscard]] QCoro::Task<> endContentWipe();
    void note(std::exception_ptr failure);

    SecureStore& _storage;
    PreferenceStore& _preferences;
    ExportedFileRegistry& _registry;
    AppFolders _folders;
    EmergencyDeleteOptions _options;
    std::exception_ptr _firstError;
};

} // namespace orvel
