#include "services/security/emergency_delete_service.h"

#include "platform/desktop/file_dialogs.h"
#include "platform/preferences/preference_store.h"
#include "platform/secrets/secure_store.h"
#include "services/resource_root/resource_migration_journal.h"
#include "services/resource_root/resource_root.h"
#include "services/resource_root/resource_storage_state.h"
#include "services/security/emergency_delete_marker.h"
#include "services/security/exported_file_registry.h"
#include "services/security/secure_store_keys.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/folder_tree.h"
#include "utils/literals.h"

#include <QDeadlineTimer>
#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcWipe, "orvel.wipe")

std::string messageOf(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return error.what();
    }
}

std::exception_ptr failureSaying(const char* message) {
    return std::make_exception_ptr(std::runtime_error(message));
}

QStringList knownKeys() {
    return {secure_keys::all.begin(), secure_keys::all.end()};
}

void deleteTrackedExports(const QStringList& paths, QDeadlineTimer deadline) {
    for (const auto& path : paths) {
        if (deadline.hasExpired()) {
            return;
        }
        deleteFileQuietly(path);
        deleteFileQuietly(exportWorkingPath(path));
    }
}

void emptyRoots(const QStringList& roots) {
    std::ranges::for_each(roots, emptyFolderQuietly);
}

/// Earlier versions staged straight in the folder that now holds one folder per profile; those
/// files are this profile's as much as another's. The other profiles' folders stay.
void deleteLooseStaging(const QString& shared) {
    try {
        for (const FolderEntry& entry : listFolderEntries(shared)) {
            if (entry.kind != FolderEntry::Kind::folder || !entry.name.startsWith(u"profile-"_s)) {
                deleteTreeQuietly(entry.path);
            }
        }
    } catch (const FileError& error) {
        qCWarning(lcWipe) << "What earlier versions staged was left alone:" << error.what();
    }
}

void emptyTemporaryFolders(const AppFolders& folders, bool tempIsAppOwned) {
    try {
        const QString own = folders.orvelTempDirectory();
        emptyFolderQuietly(own);
        deleteLooseStaging(QFileInfo(own).path());
    } catch (const FolderException& error) {
        qCWarning(lcWipe) << "The temporary folder was left alone:" << error.what();
    }
    if (tempIsAppOwned) {
        emptyFolderQuietly(folders.systemTemporaryDirectory());
    }
}

} // namespace

EmergencyDeleteIncomplete::EmergencyDeleteIncomplete(std::exception_ptr firstError,
                                                     bool identityGone)
    : std::runtime_error("EmergencyDeleteIncomplete: " + messageOf(firstError)),
      firstError(std::move(firstError)),
      identityGone(identityGone) {}

EmergencyDeleteService::EmergencyDeleteService(SecureStore& storage, PreferenceStore& preferences,
                                               ExportedFileRegistry& registry, AppFolders folders,
                                               EmergencyDeleteOptions options)
    : _storage(storage),
      _preferences(preferences),
      _registry(registry),
      _folders(std::move(folders)),
      _options(std::move(options)) {}

QCoro::Task<> EmergencyDeleteService::run(std::function<void()> clearAppState) {
    _firstError = nullptr;
    if (_options.resourceStorage) {
        _options.resourceStorage->setWipeStarted();
    }
    co_await settleContentMove();
    _preferences.setWritesStopped(true);

    // The stores say where the files are, so they are asked before they go, and what they say
    // stays on the disk until the files are gone, for a start that finds this wipe cut short.
    const EmergencyDeleteMarker files = co_await filesToDelete();
    co_await leaveMarker(files);

    const bool identityGone = co_await wipeSecrets();
    co_await wipeRecords(std::move(clearAppState));

    std::exception_ptr stopped;
    try {
        co_await wipeFiles(files.roots, files.exports);
    } catch (const std::exception&) {
        stopped = std::current_exception();
    }
    if (stopped && !identityGone) {
        // The application goes on after this, and must not lose what is made in it.
        _preferences.setWritesStopped(false);
        co_await takeMarkerAway();
        std::rethrow_exception(stopped);
    }
    if (stopped) {
        // Without its identity the application ends, and the marker stays: the next start empties
        // the folders that this run left.
        note(stopped);
        throw EmergencyDeleteIncomplete(_firstError, identityGone);
    }
    if (_firstError) {
        co_await endContentWipe();
    }
    co_await attempt(_registry.clear());

    // A disk that was too full for the first attempt has room now.
    _preferences.clear();
    _preferences.setWritesStopped(identityGone);
    co_await guarded(this, _preferences.flush());
    co_await takeMarkerAway(_options.leavesWorkBehind);

    if (_firstError) {
        throw EmergencyDeleteIncomplete(_firstError, identityGone);
    }
}

QCoro::Task<EmergencyDeleteService::StepOutcome>
EmergencyDeleteService::attempt(QCoro::Task<> step) {
    try {
        co_await guarded(this, withTimeout(std::move(step), _options.storeTimeout));
        co_return StepOutcome::done;
    } catch (const TimeoutError&) {
        note(std::current_exception());
        co_return StepOutcome::timedOut;
    } catch (const std::exception&) {
        note(std::current_exception());
        co_return StepOutcome::failed;
    }
}

QCoro::Task<QStringList> EmergencyDeleteService::loadExports() {
    // The whole store goes next, and with it the only record of these files: a wipe that could not
    // read it has left them on the disk, and must not report that it is complete.
    try {
        co_return co_await guarded(this,
                                   withTimeout(_registry.loadOrThrow(), _options.storeTimeout));
    } catch (const std::exception&) {
        note(std::current_exception());
        co_return QStringList();
    }
}

/// Whether the identity is gone.
QCoro::Task<bool> EmergencyDeleteService::wipeSecrets() {
    const auto wholeStore = co_await attempt(_storage.removeAll());
    co_await attempt(deleteKeys(knownKeys()));
    if (wholeStore != StepOutcome::timedOut) {
        co_await attempt(mopUpSecureStorageResidue());
    }
    const bool identityGone = co_await identityKeyConfirmedGone();
    if (!identityGone) {
        note(failureSaying("identity presence unconfirmed"));
    }
    co_return identityGone;
}

QCoro::Task<> EmergencyDeleteService::deleteKeys(QStringList keys) {
    for (const auto& key : std::as_const(keys)) {
        try {
            co_await guarded(this, _storage.remove(key));
        } catch (const std::exception&) {
            note(std::current_exception());
        }
    }
}

QCoro::Task<> EmergencyDeleteService::mopUpSecureStorageResidue() {
    QStringList keys;
    try {
        keys = (co_await guarded(this, _storage.readAll())).keys();
    } catch (const std::exception&) {
        note(std::current_exception());
    }
    keys += knownKeys();
    keys.removeDuplicates();
    co_await deleteKeys(keys);

    bool residue = false;
    for (const auto key : secure_keys::all) {
        if (!residue && key != secure_keys::deviceIdentity) {
            residue = (co_await guarded(this, _storage.read(key))).has_value();
        }
    }
    if (residue || !(co_await guarded(this, _storage.readAll())).isEmpty()) {
        note(failureSaying("secure storage residue after per-key delete"));
    }
}

QCoro::Task<bool> EmergencyDeleteService::identityKeyConfirmedGone() {
    try {
        const auto identity = co_await guarded(
            this, withTimeout(_storage.read(secure_keys::deviceIdentity), _options.storeTimeout));
        co_return !identity;
    } catch (const std::exception&) {
        co_return false;
    }
}

QCoro::Task<> EmergencyDeleteService::wipeRecords(std::function<void()> clearAppState) {
    _preferences.clear();
    if (!co_await guarded(this, _preferences.flush())) {
        note(failureSaying("preferences clear reported failure"));
    }
    try {
        clearAppState();
    } catch (const std::exception&) {
        note(std::current_exception());
    }
}

QCoro::Task<> EmergencyDeleteService::wipeFiles(QStringList roots, QStringList exports) {
    auto exportsDeleted = offThread([exports, budget = _options.exportDeleteBudget] {
        deleteTrackedExports(exports, QDeadlineTimer(budget));
    });
    std::exception_ptr failure;
    try {
        co_await guarded(this, offThread([roots] { emptyRoots(roots); }));
        // The second pass takes what a writer that was still at work, such as a move of the
        // content or a write that began before the wipe, has put back.
        co_await settleContentMove();
        co_await settleRootWrites();
        co_await guarded(this,
                         offThread([roots, folders = _folders, owned = _options.tempIsAppOwned] {
                             emptyRoots(roots);
                             emptyTemporaryFolders(folders, owned);
                             // The toolkit's dialogs remember where exports went and imports came
                             // from.
                             forgetFileDialogHistory();
                         }));
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    co_await guarded(this, std::move(exportsDeleted));
    if (failure) {
        co_await endContentWipe();
        std::rethrow_exception(failure);
    }
}

QCoro::Task<EmergencyDeleteMarker> EmergencyDeleteService::filesToDelete() {
    EmergencyDeleteMarker files{.roots = rootsToWipe(), .exports = co_await loadExports()};
    // The stores of a wipe that was cut short may have gone, but not its marker.
    const auto unfinished = co_await guarded(
        this, offThread([folders = _folders] { return readEmergencyDeleteMarker(folders); }));
    if (unfinished) {
        files.roots += unfinished->roots;
        files.exports += unfinished->exports;
    }
    files.roots.removeAll(QString());
    files.roots.removeDuplicates();
    files.exports.removeDuplicates();
    co_return files;
}

QCoro::Task<> EmergencyDeleteService::leaveMarker(EmergencyDeleteMarker files) {
    try {
        co_await guarded(this, offThreadUrgently([folders = _folders, files] {
                             writeEmergencyDeleteMarker(folders, files);
                         }));
    } catch (const std::exception& error) {
        // Nothing may hold up a wipe; only a kill before its end would find the files again.
        qCWarning(lcWipe) << "The wipe leaves no marker:" << error.what();
    }
}

QCoro::Task<> EmergencyDeleteService::takeMarkerAway(std::function<bool()> keep) {
    co_await guarded(this, offThreadUrgently([folders = _folders, keep = std::move(keep)] {
                         if (!keep || !keep()) {
                             removeEmergencyDeleteMarker(folders);
                         }
                     }));
}

QStringList EmergencyDeleteService::rootsToWipe() const {
    const QString support = _folders.applicationSupportPathOrNull().value_or(QString());
    QStringList roots{support};
    try {
        const auto content = _options.resourceRootDirectory ? _options.resourceRootDirectory()
                                                            : configuredResourceRoot(_preferences);
        roots.append(content.value_or(QString()));
        roots.append(resourceMigrationWipeDirectories(_preferences, support));
    } catch (const std::exception& error) {
        qCWarning(lcWipe) << "The content's folder is unknown:" << error.what();
    }
    return roots;
}

QCoro::Task<> EmergencyDeleteService::settleContentMove() {
    if (_options.resourceStorage) {
        co_await guarded(this, settleResourceMigrationAfterWipe(*_options.resourceStorage));
    }
}

QCoro::Task<> EmergencyDeleteService::settleRootWrites() {
    if (_options.resourceStorage) {
        co_await guarded(this, settleRootWritesAfterWipe(*_options.resourceStorage));
    }
}

QCoro::Task<> EmergencyDeleteService::endContentWipe() {
    co_await settleContentMove();
    if (_options.resourceStorage) {
        _options.resourceStorage->clearWipeStarted();
    }
}

void EmergencyDeleteService::note(std::exception_ptr failure) {
    if (!_firstError) {
        _firstError = std::move(failure);
    }
}

} // namespace orvel
