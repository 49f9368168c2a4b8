/*
 * Moves the stored content from one root folder to another and switches the application over to
 * it. A run copies by a plan, compares bundles, hashes the source against the copy, switches the
 * preferences and only then deletes the source. The steps are coroutines that hand file work to
 * background workers, while a timer passes stop requests to those workers and brings their byte
 * count back. A journal, written before the copy and on both sides of the switch, records how far
 * a run got if it is cut short. The order protects the content: no source file is deleted until
 * the switch is recorded as committed.
 */
#include "services/content/migration/resource_migration.h"

#include "platform/disk/disk_full.h"
#include "platform/disk/storage_gone.h"
#include "platform/preferences/preference_store.h"
#include "services/content/install/bundle_adoption.h"
#include "services/content/migration/resource_migration_files.h"
#include "services/content/migration/saved_preferences.h"
#include "services/resource_root/resource_contents.h"
#include "services/resource_root/resource_migration_journal.h"
#include "services/resource_root/resource_root.h"
#include "services/resource_root/resource_root_change.h"
#include "services/resource_root/resource_storage_state.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/files.h"
#include "utils/folder_tree.h"
#include "utils/literals.h"

#include <QDir>
#include <QHash>
#include <QLoggingCategory>
#include <QTimer>

#include <numeric>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(logMigration, "orvel.content.migration")

using namespace std::chrono_literals;

using namespace migration_files;

// A worker in the middle of a large file learns of a cancel or a wipe only at the next tick, so
// this is also roughly the longest delay before the request reaches it.
constexpr auto pollInterval = 100ms;

// Indexes the destination's bundles by id, then returns the first source bundle whose id is absent
// there or has another version. With "a" at version 2 in the source and version 1 in the
// destination, the result is "a". Bundles found only in the destination are no gap, so a
// destination that already held content can pass.
std::optional<QString> adoptionGap(const QString& source, const QString& dest) {
    QHash<QString, QString> versions;
    for (const AdoptableBundle& bundle : adoptableBundlesIn(dest)) {
        versions.insert(bundle.id, bundle.version);
    }
    for (const AdoptableBundle& bundle : adoptableBundlesIn(source)) {
        if (const auto found = versions.constFind(bundle.id);
            found == versions.cend() || *found != bundle.version) {
            return bundle.id;
        }
    }
    return std::nullopt;
}

// The comparison is case-sensitive and the phrases are in lower case, so callers must lower the
// message first.
bool containsAny(const QString& message, std::initializer_list<const char*> phrases) {
    return std::ranges::any_of(phrases, [&message](const char* phrase) {
        return message.contains(QLatin1String(phrase));
    });
}

// The system's own reason comes first: its text is in the window's language. The English words
// remain for our own "source missing" and for texts that no translation changed.
bool isGone(const QString& message) {
    return storageGoneErrorCode(message).has_value() ||
           containsAny(message, {"source missing", "not found", "no such", "input/output error",
                                 "stale file handle"});
}

// Anything that does not say the storage is gone counts as a failed verification, so a listing
// that fails is not reported as a full disk or an interruption.
ResourceMigrationStatus statusForScanFailure(const std::exception& error) {
    return isGone(QString::fromUtf8(error.what()).toLower())
               ? ResourceMigrationStatus::storageRemoved
               : ResourceMigrationStatus::verifyFailed;
}

// What commit() saves before the switch and rollBack() puts back. commit() itself writes only the
// first two; the bundle lists are saved as well, so a rollback also undoes changes made to them
// while the services followed the new root.
const std::array snapshotKeys{resourceRootPathKey.toString(),
                              preferInternalResourceRootKey.toString(),
                              installedBundlesKey.toString(), dismissedBundlesKey.toString()};

} // namespace

// The test for a full disk comes before the test for storage that is gone, so a message that fits
// both gives storageFull. "Did not take all the data", once lowered, matches the third phrase and
// gives storageFull too. A message that fits neither gives interrupted.
ResourceMigrationStatus resourceMigrationStatusForIo(const std::exception& error) {
    const QString message = QString::fromUtf8(error.what()).toLower();
    if (diskFullErrorCode(message) ||
        containsAny(message, {"no space", "not enough space", "did not take all the data"})) {
        return ResourceMigrationStatus::storageFull;
    }
    return isGone(message) ? ResourceMigrationStatus::storageRemoved
                           : ResourceMigrationStatus::interrupted;
}

/// The state of one run, and its steps.
class ResourceMigration::Run {
public:
    // The roots are read from _request, because the parameter has been moved from by then. This
    // relies on _request being declared before _source and _dest: members are initialised in the
    // order of declaration, not in the order of this list.
    Run(ResourceMigration& owner, ResourceMigrationRequest request)
        : _deps(owner._dependencies),
          _request(std::move(request)),
          _source(QDir::cleanPath(_request.sourceContentRoot)),
          _dest(QDir::cleanPath(_request.destContentRoot)) {
        _poll.setInterval(pollInterval);
        // Every wait of a run is tied to the install's state too, which may go with the
        // application before the run's owner does: the run then ends where it stands, as after a
        // crash, and the journal puts it right at the next start.
        QObject::connect(&_poll, &QTimer::timeout, &_deps.storage, [this] { relay(); });
    }

    QCoro::Task<ResourceMigrationOutcome> steps();
    // Ends the run without any clean-up: the copied files and the journal stay as they are.
    [[nodiscard]] ResourceMigrationOutcome interrupted() {
        return end(ResourceMigrationStatus::interrupted);
    }

private:
    // The last phase added is the one end() names as failed, so a phase must be entered before its
    // first step that can end the run.
    void enterPhase(ResourceMigrationPhase phase) { _outcome.phases.append(phase); }
    QCoro::Task<> enter(ResourceMigrationPhase phase) {
        enterPhase(phase);
        co_await guarded(&_deps.storage, delay(0ms));
    }
    // Keeps the phases and byte counts gathered so far. A failure is put down to the phase entered
    // last, or to precheck if none was entered. An empty detail leaves an earlier one in place.
    ResourceMigrationOutcome end(ResourceMigrationStatus status, QString detail = {}) {
        _outcome.status = status;
        if (status != ResourceMigrationStatus::succeeded) {
            _outcome.failedPhase = _outcome.phases.isEmpty() ? ResourceMigrationPhase::precheck
                                                             : _outcome.phases.last();
        }
        if (!detail.isEmpty()) {
            _outcome.detail = detail;
        }
        return _outcome;
    }
    // Leaves by an exception rather than an outcome, so a wipe passes through the phases. Where no
    // phase turns it into an outcome itself, run() reports it as interrupted.
    void checkWipe() const { _deps.storage.throwIfWipeStarted(); }
    // The callback is optional; without it a run cannot be cancelled.
    [[nodiscard]] bool cancelled() const { return _deps.isCancelled && _deps.isCancelled(); }

    /// Tells the workers to stop, and reports their progress, from the interface thread.
    void relay();
    void report(qint64 done, qint64 total);
    // The phases, each of which gives the outcome when the run ends in it.
    [[nodiscard]] QCoro::Task<std::optional<ResourceMigrationOutcome>> awaitRootWrites();
    [[nodiscard]] QCoro::Task<std::optional<ResourceMigrationOutcome>> checkBeforeCopy();
    [[nodiscard]] QCoro::Task<std::optional<ResourceMigrationOutcome>> copyPlanned();
    [[nodiscard]] QCoro::Task<std::optional<ResourceMigrationOutcome>> checkAdoption();
    [[nodiscard]] QCoro::Task<std::optional<ResourceMigrationOutcome>> verifyCopy();
    [[nodiscard]] QCoro::Task<std::optional<ResourceMigrationOutcome>> switchRoot();
    [[nodiscard]] QCoro::Task<ResourceMigrationOutcome> deleteSource();

    // False means that the record was not written. Callers then stop, because the step that
    // follows must not happen unrecorded.
    [[nodiscard]] QCoro::Task<bool> writeJournal(QStringView phase);
    [[nodiscard]] QCoro::Task<bool> prepareDestRoot();
    [[nodiscard]] QCoro::Task<> copyAll(Plan plan);
    [[nodiscard]] QCoro::Task<std::optional<QString>> verify();
    [[nodiscard]] QCoro::Task<SavedPreferences> commit();
    [[nodiscard]] QCoro::Task<> changeRoot();
    [[nodiscard]] QCoro::Task<> rollBack(SavedPreferences snapshot);
    // Removes what the run put into the destination, then the journal if nothing is left. With
    // keepJournal the record stays even after a complete removal.
    [[nodiscard]] QCoro::Task<> cleanUp(bool keepJournal = false);
    /// After a failed switch. While the disk may still name the destination as the root, its copy
    /// stays whole with the journal, which the next start settles from what it finds there.
    [[nodiscard]] QCoro::Task<> cleanUpUnlessSwitched();
    // A card that is going away can hold a call on it for long: these run on a worker.
    [[nodiscard]] QCoro::Task<bool> sourceReachable() const;
    [[nodiscard]] QCoro::Task<> markDestForMediaScanners() const;

    ResourceMigrationDependencies& _deps;
    ResourceMigrationRequest _request;
    QString _source;
    QString _dest;
    // Filled in as the run goes on; end() returns a copy of it.
    ResourceMigrationOutcome _outcome;
    Plan _plan;
    // Measured once, before the first file is copied. It decides whether cleanUp() may clear the
    // whole destination or only the files of this run, and it goes into the journal for the same
    // decision after a restart.
    bool _destWasEmpty = true;
    /// Whether the preferences on the disk name the source again after a failed switch.
    bool _switchUndone = true;
    // Full destination paths of the files copied to the end by this run.
    QStringList _copied;
    // Shared with the workers, each of which holds its own reference, so a worker that is still
    // busy when the run is destroyed does not read freed memory.
    std::shared_ptr<WorkerSignals> _signals = std::make_shared<WorkerSignals>();
    QTimer _poll;
    /// What the workers' count of bytes stands for now.
    enum class Counting { nothing, copy, verify } _counting = Counting::nothing;
    // Bytes of the files already finished, to which relay() adds the workers' live count. It stays
    // 0 during the copy; verify() raises it file by file and sets the live count back to 0.
    qint64 _progressBase = 0;
    qint64 _progressTotal = 0;
    // Starts at -1, which no byte count equals, so that a first report of 0 is not dropped as a
    // repeat.
    qint64 _lastReported = -1;
};

// Runs on each tick of the poll timer. A wipe is tested first, so it also replaces a cancel that
// was passed on earlier. The stop value is not cleared here: once set, it holds for the rest of
// the run.
void ResourceMigration::Run::relay() {
    if (_deps.storage.wipeStarted()) {
        _signals->stop = int(Stop::wipe);
    } else if (cancelled()) {
        _signals->stop = int(Stop::cancel);
    }
    report(_progressBase + _signals->doneBytes.load(), _progressTotal);
}

// Drops a figure equal to the last one, so a slow file does not cause the same update every tick.
// Verification goes to the activity alone; the copy also goes to the optional progress callback.
void ResourceMigration::Run::report(qint64 done, qint64 total) {
    if (_counting == Counting::nothing || done == _lastReported) {
        return;
    }
    _lastReported = done;
    if (_counting == Counting::verify) {
        _deps.activity.updateVerify(done, total);
        return;
    }
    if (_deps.onProgress) {
        _deps.onProgress(done, total);
    }
    _deps.activity.updateCopy(done, total);
}

// The record carries the planned copies and whether the destination was empty, which is what
// cleanUp() also works from, so a partial copy can be told from older content after a restart.
QCoro::Task<bool> ResourceMigration::Run::writeJournal(QStringView phase) {
    checkWipe();
    co_return co_await guarded(
        &_deps.storage,
        writeResourceMigrationJournal(_deps.preferences, {.sourceContentRoot = _source,
                                                          .destContentRoot = _dest,
                                                          .phase = phase.toString(),
                                                          .destWasEmpty = _destWasEmpty,
                                                          .copies = _plan.copies()}));
}

// Proves that the destination can be written to by creating and removing a small file. The time in
// its name keeps it from meeting a file that is already there. False covers a missing parent, a
// failed write and a probe that cannot be removed.
QCoro::Task<bool> ResourceMigration::Run::prepareDestRoot() {
    const QString probe =
        u"%1/.migrate_probe_%2"_s.arg(_dest).arg(_deps.clock.now().microsecondsSinceEpoch());
    co_return co_await guarded(&_deps.storage, offThreadInBackground([dest = _dest, probe] {
        // The parent must exist already. For a destination /a/b/c, a missing /a/b ends the check
        // here, before ensureFolder() is asked to create anything below a place that is not there.
        if (!QFileInfo(QFileInfo(dest).absolutePath()).isDir()) {
            return false;
        }
        try {
            ensureFolder(dest);
            writeFileDurably(probe, QByteArrayView());
        } catch (const FileError&) {
            return false;
        }
        return QFile::remove(probe);
    }));
}

// Copies one file at a time and looks for a wipe or a cancel between files; within a file the
// worker relies on the stop value set by relay(). A cancel leaves as MigrationCancelled, and the
// caller does the clean-up.
QCoro::Task<> ResourceMigration::Run::copyAll(Plan plan) {
    _progressBase = 0;
    _progressTotal = plan.totalBytes;
    _counting = Counting::copy;
    report(0, plan.totalBytes);
    for (const FileOp& op : plan.ops) {
        checkWipe();
        if (cancelled()) {
            throw MigrationCancelled();
        }
        // A skipped file is not added to _copied, so cleanUp() does not delete it through that
        // list.
        if (op.skip) {
            continue;
        }
        const QString from = QDir(_source).filePath(op.relativePath);
        const QString to = QDir(_dest).filePath(op.relativePath);
        co_await guarded(
            &_deps.storage, offThreadInBackground([dest = _dest, from, to, control = _signals] {
                // The plan found no link on the way; one made since must not lead the copy out.
                if (const auto link = linkOnTheWay(dest, to)) {
                    throw FileError(*link, u"A link at the destination may lead out of it"_s);
                }
                copyOne(from, to, *control);
            }));
        // Added only after copyOne() has returned. A file that failed halfway is not in this list
        // and is left to the planned copies in cleanUp().
        _copied.append(to);
    }
    // Brings the progress to its end, which the last tick may have missed. Counting is switched
    // off after it, so that later ticks report nothing.
    report(plan.totalBytes, plan.totalBytes);
    _counting = Counting::nothing;
    co_await guarded(&_deps.storage, markDestForMediaScanners());
}

// Returns nothing when the copy is whole, otherwise the first difference: a bundle id from the
// adoption check, or the relative path of a file. Both end up as the detail of the outcome.
QCoro::Task<std::optional<QString>> ResourceMigration::Run::verify() {
    checkWipe();
    if (cancelled()) {
        throw MigrationCancelled();
    }
    if (auto gap = co_await guarded(&_deps.storage,
                                    offThreadInBackground([source = _source, dest = _dest] {
                                        return adoptionGap(source, dest);
                                    }))) {
        co_return gap;
    }
    // Measured on the worker too: thousands of files on a slow card would hold the window.
    const QList<FileOp> files =
        co_await guarded(&_deps.storage, offThreadInBackground([source = _source] {
            QList<FileOp> kept;
            for (const QString& file : resourceFiles(source)) {
                const QString relative = QDir(source).relativeFilePath(file);
                // Three kinds of file are not compared: paths that lead out of the root, files
                // that can be made again, and cache manifests, which the merge after the copy may
                // have made different from the source.
                if (!isOutsideRoot(relative) && !isRegenerableResourceRootFile(relative) &&
                    !isContentCacheManifestRelative(relative)) {
                    kept.append({.relativePath = relative, .size = QFileInfo(file).size()});
                }
            }
            return kept;
        }));
    const qint64 total =
        std::accumulate(files.cbegin(), files.cend(), qint64(0),
                        [](qint64 sum, const FileOp& file) { return sum + file.size; });
    // There is no suspension from here to the loop, so the timer cannot tick between these lines
    // and report a mix of copy and verify figures. Clearing _lastReported keeps a verify figure
    // that equals the last copy figure from being dropped.
    _counting = Counting::verify;
    _lastReported = -1;
    _progressBase = 0;
    _progressTotal = total;
    _signals->doneBytes = 0;
    _deps.activity.beginVerify(total);
    qint64 verified = 0;
    for (const FileOp& file : files) {
        checkWipe();
        if (cancelled()) {
            throw MigrationCancelled();
        }
        const bool same = co_await guarded(
            &_deps.storage, offThreadInBackground([from = QDir(_source).filePath(file.relativePath),
                                                   to = QDir(_dest).filePath(file.relativePath),
                                                   control = _signals] {
                const QFileInfo copy(to);
                // The cheap tests come first: a missing copy, a folder in its place or another
                // size ends the comparison before either file is read for its hash.
                return copy.isFile() && copy.size() == QFileInfo(from).size() &&
                       hashOf(from, *control) == hashOf(to, *control);
            }));
        if (!same) {
            co_return file.relativePath;
        }
        // The finished size moves into the base as the live count returns to 0. With files of 300
        // and 200 bytes the base goes from 0 to 300 and then to 500.
        verified += file.size;
        _progressBase = verified;
        _signals->doneBytes = 0;
    }
    _counting = Counting::nothing;
    _deps.activity.updateVerify(verified, total);
    co_return std::nullopt;
}

// Makes the services follow whichever root the preferences name now, so the preferences must be
// changed first, both for the switch and for the way back.
QCoro::Task<> ResourceMigration::Run::changeRoot() {
    if (_deps.changeRoot) {
        co_await guarded(&_deps.storage, _deps.changeRoot());
    } else {
        co_await guarded(&_deps.storage, applyResourceStorageRootChange(_deps.storage));
    }
}

// Saves the old preferences, names the new root, writes that to the disk, and only then lets the
// services follow. It throws if the switch did not take place. The snapshot is returned because
// switchRoot() may still have to undo everything.
QCoro::Task<SavedPreferences> ResourceMigration::Run::commit() {
    checkWipe();
    SavedPreferences snapshot(_deps.preferences, {snapshotKeys.begin(), snapshotKeys.end()});
    if (_request.destKind == ResourceStorageKind::internal) {
        _deps.preferences.remove(resourceRootPathKey.toString());
        _deps.preferences.setBool(preferInternalResourceRootKey.toString(), true);
    } else {
        // Checked before any preference is touched, so a refused path leaves nothing to restore.
        const auto parent = configuredResourceRootPath(_request.destParentPath);
        if (!parent) {
            throw std::runtime_error("destination parent is not a storage path");
        }
        _deps.preferences.setString(resourceRootPathKey.toString(), *parent);
        _deps.preferences.setBool(preferInternalResourceRootKey.toString(), false);
    }
    // The services have not moved yet, so restoring the values in memory is enough here;
    // changeRoot() need not run again.
    if (!co_await guarded(&_deps.storage, _deps.preferences.flush())) {
        snapshot.restore(_deps.preferences);
        throw std::runtime_error("preference write failed");
    }
    // The exception is kept and handled after the try block, because C++ does not allow co_await
    // inside a handler and the rollback has to be awaited.
    std::exception_ptr failure;
    try {
        co_await guarded(&_deps.storage, changeRoot());
    } catch (const ResourceStorageWipeInterrupt&) {
        // A wipe or an ended wait leaves without a rollback: the preferences go on naming the
        // destination, and the journal still says "committing".
        throw;
    } catch (const Cancelled&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // A wipe may have begun while the services were switching; the old preferences must not be
        // written back into it.
        checkWipe();
        // The services followed the new root as far as they got; they must follow the old one.
        co_await guarded(&_deps.storage, rollBack(snapshot));
        std::rethrow_exception(failure);
    }
    co_return snapshot;
}

// Restores the preferences, writes them to the disk and makes the services follow the old root
// again. The result of the write goes into _switchUndone, which decides whether the copy may be
// deleted. A failure of the services is only logged, so that the caller can still end the run with
// its own status.
QCoro::Task<> ResourceMigration::Run::rollBack(SavedPreferences snapshot) {
    snapshot.restore(_deps.preferences);
    _switchUndone = co_await guarded(&_deps.storage, _deps.preferences.flush());
    try {
        co_await guarded(&_deps.storage, changeRoot());
    } catch (const ResourceStorageWipeInterrupt&) {
        throw;
    } catch (const std::exception& error) {
        qCWarning(logMigration) << "The old root could not be followed again:" << error.what();
    }
    checkWipe();
}

// Does nothing once a wipe has begun. A destination that was empty loses all its resource content;
// one that held content loses only what this run copied or planned to copy. An error is logged and
// not passed on, so the outcome keeps the reason for which the run failed.
QCoro::Task<> ResourceMigration::Run::cleanUp(bool keepJournal) {
    if (_deps.storage.wipeStarted()) {
        co_return;
    }
    try {
        const bool stillPresent =
            co_await guarded(&_deps.storage, offThreadInBackground([dest = _dest, copied = _copied,
                                                                    planned = _plan.copies(),
                                                                    destWasEmpty = _destWasEmpty] {
                if (destWasEmpty) {
                    deleteResourceContentFilesBlocking(dest);
                    return resourceContentStillPresent(dest);
                }
                for (const QString& file : copied) {
                    if (QFileInfo::exists(file) && !QFile::remove(file)) {
                        // What this run copied must stay recorded until it is gone.
                        return true;
                    }
                }
                // Also a file that was moved into place but failed after that.
                return !deleteResourceCopies(dest, planned);
            }));
        if (_destWasEmpty) {
            _deps.storage.bumpContentBundlesDiskGeneration();
        }
        // While anything is left, the journal stays as the record of what still has to be removed.
        if (!stillPresent && !keepJournal) {
            co_await guarded(&_deps.storage, clearResourceMigrationJournal(_deps.preferences));
        }
    } catch (const std::exception& error) {
        qCWarning(logMigration) << "A partial copy was not cleaned up:" << error.what();
    }
}

// Deleting the copy while the disk still names the destination as the root would leave the next
// start with an empty root.
QCoro::Task<> ResourceMigration::Run::cleanUpUnlessSwitched() {
    if (_switchUndone) {
        co_await guarded(&_deps.storage, cleanUp());
    } else {
        qCWarning(logMigration) << "The old root could not be named again; the copy stays";
    }
}

// Runs the phases in order and stops at the first that gives an outcome. A phase that gives
// nothing has succeeded, and the next one relies on what it left behind.
QCoro::Task<ResourceMigrationOutcome> ResourceMigration::Run::steps() {
    // Another name for the active root, through a link on the way to either, holds the content
    // already: a move would take the copy for a whole one, and then delete both with the source.
    if (co_await guarded(&_deps.storage, offThreadInBackground([source = _source, dest = _dest] {
            return isSameFolder(source, dest);
        }))) {
        co_return ResourceMigrationOutcome{};
    }
    // Has to run before any worker starts, since a busy worker learns of a cancel or a wipe only
    // through relay().
    _poll.start();
    if (auto ended = co_await guarded(&_deps.storage, checkBeforeCopy())) {
        co_return *ended;
    }
    if (auto ended = co_await guarded(&_deps.storage, copyPlanned())) {
        co_return *ended;
    }
    if (auto ended = co_await guarded(&_deps.storage, checkAdoption())) {
        co_return *ended;
    }
    if (auto ended = co_await guarded(&_deps.storage, verifyCopy())) {
        co_return *ended;
    }
    if (auto ended = co_await guarded(&_deps.storage, switchRoot())) {
        co_return *ended;
    }
    co_return co_await guarded(&_deps.storage, deleteSource());
}

// What a download, install or import writes into the source while the content is listed, copied
// or deleted would be left behind or lost: the move begins once the writes running have ended, and
// those that begin later wait for it and then write to the root it settled on.
QCoro::Task<std::optional<ResourceMigrationOutcome>> ResourceMigration::Run::awaitRootWrites() {
    // False means that the run was cancelled while it was still waiting for the writes to end.
    if (!co_await guarded(&_deps.storage,
                          _deps.storage.closeRootOnceWritesEnd([this] { return cancelled(); }))) {
        co_return end(ResourceMigrationStatus::cancelled);
    }
    co_return std::nullopt;
}

// Nothing has been written to the destination yet, so the ends in this phase need no clean-up. The
// plan is made only after the running writes have ended, or it could miss files they were still
// adding.
QCoro::Task<std::optional<ResourceMigrationOutcome>> ResourceMigration::Run::checkBeforeCopy() {
    co_await guarded(&_deps.storage, enter(ResourceMigrationPhase::precheck));
    if (auto ended = co_await guarded(&_deps.storage, awaitRootWrites())) {
        co_return *ended;
    }
    if (!co_await guarded(&_deps.storage, sourceReachable())) {
        co_return end(ResourceMigrationStatus::storageRemoved);
    }
    try {
        _plan =
            co_await guarded(&_deps.storage, offThreadInBackground([source = _source, dest = _dest,
                                                                    kind = _request.destKind,
                                                                    free = _request.destFreeBytes] {
                return makePlan(source, dest, kind, free);
            }));
    } catch (const ScanFailure& error) {
        co_return end(statusForScanFailure(error));
    } catch (const std::exception& error) {
        co_return end(resourceMigrationStatusForIo(error));
    }
    // A refused plan reports the space it asked for and found; an accepted one reports the bytes
    // to copy and the free space given in the request.
    if (_plan.refusal) {
        _outcome.requiredBytes = _plan.requiredBytes;
        _outcome.availableBytes = _plan.availableBytes;
        co_return end(*_plan.refusal, _plan.detail);
    }
    _outcome.requiredBytes = _plan.totalBytes;
    _outcome.availableBytes = _request.destFreeBytes;
    co_return std::nullopt;
}

// Prepares the destination, measures whether it is empty, writes the journal and only then copies.
// Each end after the measurement, except for a wipe, goes through cleanUp().
QCoro::Task<std::optional<ResourceMigrationOutcome>> ResourceMigration::Run::copyPlanned() {
    using Status = ResourceMigrationStatus;
    co_await guarded(&_deps.storage, enter(ResourceMigrationPhase::copy));
    checkWipe();
    if (!co_await guarded(&_deps.storage, prepareDestRoot())) {
        co_return end(Status::storageRemoved);
    }
    // Must come before the first copy: measured later, the run's own files would make an empty
    // destination look used. The probe is gone by now and does not count.
    _destWasEmpty = co_await guarded(&_deps.storage, offThreadInBackground([dest = _dest] {
        return resourceBytesConsumedSync(dest) == 0;
    }));
    if (!co_await guarded(&_deps.storage, writeJournal(migration_phase::copy))) {
        co_await guarded(&_deps.storage, cleanUp());
        co_return end(Status::phoneStorageFull);
    }
    // Set by the handlers and acted on after them, because the clean-up has to be awaited outside
    // a handler.
    std::optional<Status> failure;
    try {
        co_await guarded(&_deps.storage, copyAll(_plan));
        if (_deps.mergeCacheManifests) {
            co_await guarded(&_deps.storage, _deps.mergeCacheManifests(_dest, _source));
        }
    } catch (const ResourceStorageWipeInterrupt&) {
        co_return end(Status::interrupted);
    } catch (const MigrationCancelled&) {
        failure = Status::cancelled;
    } catch (const std::exception& error) {
        qCWarning(logMigration) << "The copy failed:" << error.what();
        failure = resourceMigrationStatusForIo(error);
    }
    if (failure) {
        co_await guarded(&_deps.storage, cleanUp());
        co_return end(*failure);
    }
    co_return std::nullopt;
}

// Finds a missing or outdated bundle before the slow comparison of file contents begins. The id of
// that bundle becomes the detail of the outcome.
QCoro::Task<std::optional<ResourceMigrationOutcome>> ResourceMigration::Run::checkAdoption() {
    co_await guarded(&_deps.storage, enter(ResourceMigrationPhase::adopt));
    checkWipe();
    if (cancelled()) {
        co_await guarded(&_deps.storage, cleanUp());
        co_return end(ResourceMigrationStatus::cancelled);
    }
    std::optional<QString> gap;
    std::optional<ResourceMigrationStatus> failure;
    try {
        gap = co_await guarded(&_deps.storage,
                               offThreadInBackground([source = _source, dest = _dest] {
                                   return adoptionGap(source, dest);
                               }));
    } catch (const std::exception& error) {
        failure = resourceMigrationStatusForIo(error);
    }
    if (failure || gap) {
        co_await guarded(&_deps.storage, cleanUp());
        co_return failure ? end(*failure) : end(ResourceMigrationStatus::adoptFailed, *gap);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<ResourceMigrationOutcome>> ResourceMigration::Run::verifyCopy() {
    using Status = ResourceMigrationStatus;
    co_await guarded(&_deps.storage, enter(ResourceMigrationPhase::verify));
    checkWipe();
    std::optional<QString> mismatch;
    std::optional<Status> failure;
    bool keepJournal = false;
    try {
        mismatch = co_await guarded(&_deps.storage, verify());
    } catch (const ResourceStorageWipeInterrupt&) {
        co_return end(Status::interrupted);
    } catch (const MigrationCancelled&) {
        failure = Status::cancelled;
    } catch (const ScanFailure& error) {
        failure = statusForScanFailure(error);
        // The listing itself failed, so the journal is kept even if the clean-up finds nothing
        // left to delete.
        keepJournal = true;
    } catch (const FileError& error) {
        failure = resourceMigrationStatusForIo(error);
    }
    // verify() may have left by an exception or at a difference with counting still on; without
    // this the timer would go on reporting during the clean-up.
    _counting = Counting::nothing;
    if (failure || mismatch) {
        co_await guarded(&_deps.storage, cleanUp(keepJournal));
        co_return failure ? end(*failure) : end(Status::verifyFailed, *mismatch);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<ResourceMigrationOutcome>> ResourceMigration::Run::switchRoot() {
    using Status = ResourceMigrationStatus;
    co_await guarded(&_deps.storage, enter(ResourceMigrationPhase::commit));
    checkWipe();
    // The last point at which a cancel is heeded. From the next step on, the run goes through to
    // the switch and the deletion.
    if (cancelled()) {
        co_await guarded(&_deps.storage, cleanUp());
        co_return end(Status::cancelled);
    }
    // Recorded before the preferences change, so that a restart in the middle of the switch can
    // tell that either root may be the one named on the disk.
    if (!co_await guarded(&_deps.storage, writeJournal(migration_phase::committing))) {
        co_await guarded(&_deps.storage, cleanUp());
        co_return end(Status::phoneStorageFull);
    }
    std::optional<SavedPreferences> snapshot;
    bool failed = false;
    try {
        snapshot = co_await guarded(&_deps.storage, commit());
    } catch (const ResourceStorageWipeInterrupt&) {
        co_return end(Status::interrupted);
    } catch (const std::exception& error) {
        qCWarning(logMigration) << "The switch failed:" << error.what();
        failed = true;
    }
    if (failed) {
        // commit() may also have failed because a wipe began; the files are then left alone.
        if (_deps.storage.wipeStarted()) {
            co_return end(Status::interrupted);
        }
        co_await guarded(&_deps.storage, cleanUpUnlessSwitched());
        co_return end(Status::commitFailed);
    }
    checkWipe();
    co_await guarded(&_deps.storage, delay(0ms));
    // The source may be deleted only once this record is on the disk. If it cannot be written, the
    // switch is undone although it had worked, and the run ends as commitFailed.
    if (!co_await guarded(&_deps.storage, writeJournal(migration_phase::committed))) {
        co_await guarded(&_deps.storage, rollBack(*snapshot));
        co_await guarded(&_deps.storage, cleanUpUnlessSwitched());
        co_return end(Status::commitFailed);
    }
    co_return std::nullopt;
}

// The switch stands whatever happens here: storageRemoved and deleteFailed mean that the
// application already uses the destination and only old files may remain.
QCoro::Task<ResourceMigrationOutcome> ResourceMigration::Run::deleteSource() {
    co_await guarded(&_deps.storage, enter(ResourceMigrationPhase::deleteSource));
    if (co_await guarded(&_deps.storage, sourceReachable())) {
        co_await guarded(&_deps.storage, offThreadInBackground([source = _source] {
            deleteResourceContentFilesBlocking(source);
        }));
        _deps.storage.bumpContentBundlesDiskGeneration();
    }
    // The journal stays at "committed", so that the next start finishes the deletion.
    if (!co_await guarded(&_deps.storage, sourceReachable())) {
        // Asked again after the deletion, because a source that has gone away could look as if it
        // had been emptied, and the journal would then be cleared too early.
        co_return end(ResourceMigrationStatus::storageRemoved);
    }
    if (co_await guarded(&_deps.storage, offThreadInBackground([source = _source] {
            return resourceContentStillPresent(source);
        }))) {
        co_return end(ResourceMigrationStatus::deleteFailed);
    }
    co_await guarded(&_deps.storage, clearResourceMigrationJournal(_deps.preferences));
    co_await guarded(&_deps.storage, markDestForMediaScanners());
    co_return end(ResourceMigrationStatus::succeeded);
}

// Hands back the worker's task without being a coroutine itself. The path is captured by value, so
// the worker does not touch the run.
QCoro::Task<bool> ResourceMigration::Run::sourceReachable() const {
    return offThreadInBackground([source = _source] { return resourceRootIsReachable(source); });
}

QCoro::Task<> ResourceMigration::Run::markDestForMediaScanners() const {
    return offThreadInBackground([dest = _dest] { ensureResourceRootNomedia(dest); });
}

ResourceMigration::ResourceMigration(ResourceMigrationDependencies dependencies)
    : _dependencies(std::move(dependencies)) {}

ResourceMigration::~ResourceMigration() = default;

// Lets one run at a time through. Equal paths give an untouched default outcome; a call during
// another run gives interrupted at precheck and leaves the flag of that run alone.
QCoro::Task<ResourceMigrationOutcome> ResourceMigration::run(ResourceMigrationRequest request) {
    ResourceStorageState& storage = _dependencies.storage;
    if (QDir::cleanPath(request.sourceContentRoot) == QDir::cleanPath(request.destContentRoot)) {
        co_return ResourceMigrationOutcome{};
    }
    if (storage.migrationRunning()) {
        co_return ResourceMigrationOutcome{.status = ResourceMigrationStatus::interrupted,
                                           .failedPhase = ResourceMigrationPhase::precheck};
    }
    // Set before the first suspension, so a second call that arrives while this one waits finds
    // it.
    storage.setMigrationRunning(true);
    auto run = std::make_unique<Run>(*this, std::move(request));
    std::exception_ptr failure;
    ResourceMigrationOutcome outcome;
    try {
        outcome = co_await guarded(&storage, run->steps());
    } catch (const ResourceStorageWipeInterrupt&) {
        outcome = run->interrupted();
    } catch (const Cancelled&) {
        // Leaves without touching the storage state, which may itself be gone when a wait ends
        // this way.
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    // Cleared before a kept exception is thrown again, so that a failed run does not block the
    // next one.
    storage.setMigrationRunning(false);
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return outcome;
}

} // namespace orvel
