/*
 * Lists the places that can hold the resource root, measures them and switches the root through
 * the preferences. For a snapshot, each place passes through `candidateFor`, which asks on a
 * worker whether the folder can be reached before anything in it is measured. A switch stores the
 * parent path, prepares the content folder in it and then runs the root-change operation; picking
 * a folder ends in that same switch. Waits go through `guarded` with this service and the storage
 * state, because either may be gone by the time a slow disk answers.
 */
#include "services/content/migration/resource_storage_location.h"

#include "platform/folders/app_folders.h"
#include "platform/preferences/preference_exception.h"
#include "platform/preferences/preference_store.h"
#include "services/resource_root/resource_contents.h"
#include "services/resource_root/resource_root.h"
#include "services/resource_root/resource_root_change.h"
#include "services/resource_root/resource_storage_state.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/files.h"
#include "utils/json.h"
#include "utils/json_record.h"
#include "utils/literals.h"
#include "utils/text.h"

#include <QDir>

namespace orvel {
namespace {

/// A stored text; a value of another type counts as none, as every reader of it takes it.
std::optional<QString> storedTextOf(const PreferenceStore& preferences, const QString& key) {
    try {
        return preferences.getString(key);
    } catch (const PreferenceException&) {
        return std::nullopt;
    }
}

// Works on the text alone, without asking the disk: "/mnt/card/../usb/" becomes "/mnt/usb". Links
// are not resolved, so two names of one folder stay different.
QString normalised(const QString& path) {
    return QDir::cleanPath(path);
}

/// The places on the volumes that the system reports, in its order, before they are measured.
QList<ResourceStorageCandidate> removablePlaces(const QList<Json>& volumes, const QString& internal,
                                                const std::optional<QString>& configured,
                                                const QString& defaultLabel) {
    QList<ResourceStorageCandidate> places;
    for (const Json& volume : volumes) {
        const JsonReader entry = JsonReader::orEmpty(volume);
        const QString path = entry.lenient<QString>("path");
        // The internal place is left out because `loadSnapshot` has already put it first; a second
        // entry would show it twice.
        if (path.isEmpty() || normalised(path) == internal) {
            continue;
        }
        const QString label = trim(entry.lenient<QString>("label"));
        // Both sides are cleaned before they are compared, so a stored "/mnt/card/" still selects
        // a volume reported as "/mnt/card". Only an explicit false makes a volume read-only: an
        // empty optional is unequal to false, so a volume that says nothing counts as writable.
        places.append({.kind = ResourceStorageKind::removable,
                       .path = normalised(path),
                       .label = label.isEmpty() ? defaultLabel : label,
                       .selected = configured && normalised(*configured) == normalised(path),
                       .uuid = entry.tryGet<QString>("uuid"),
                       .writable = entry.tryGet<bool>("writable") != false});
    }
    return places;
}

} // namespace

// The message is the same for every path; the path that was turned down travels in the member.
ResourceStoragePathError::ResourceStoragePathError(const QString& path)
    : std::invalid_argument("not an absolute storage parent path"), path(path) {}

std::optional<ResourceStorageCandidate> ResourceStorageSnapshot::selectedCandidate() const {
    for (const ResourceStorageCandidate& candidate : candidates) {
        if (candidate.selected) {
            return candidate;
        }
    }
    return candidates.isEmpty() ? std::nullopt : std::optional(candidates.first());
}

QString resourceContentRootForCandidate(const QString& path, ResourceStorageKind kind) {
    return kind == ResourceStorageKind::internal ? path : QDir(path).filePath(u"orvel_resources"_s);
}

std::optional<QChar> windowsDriveLetterFromPath(const QString& path) {
    const QString clean = normalised(path);
    // The length is tested first, since both characters are read by index. "d:/data" gives D,
    // while "/mnt/d" has no colon in second place and gives none.
    if (clean.size() < 2 || clean[1] != u':') {
        return std::nullopt;
    }
    const QChar letter = clean[0].toUpper();
    return letter >= u'A' && letter <= u'Z' ? std::optional(letter) : std::nullopt;
}

ResourceStorageLocationService::ResourceStorageLocationService(PreferenceStore& preferences,
                                                               const AppFolders& folders,
                                                               ResourceStorageState& storage,
                                                               const Clock& clock,
                                                               ResourceStorageOperations operations)
    : _preferences(preferences),
      _storage(storage),
      _clock(clock),
      _operations(std::move(operations)) {
    // `pickFolder` and `revealInFileManager` get no default here; the methods that need them test
    // for them and do nothing without them.
    if (!_operations.internalRootPath) {
        // Captures a copy of the folders, so the caller's object need not outlive the constructor
        // call. The default root change below captures the storage state by reference, and that
        // one must live on.
        _operations.internalRootPath = [folders] {
            return folders.orvelApplicationSupportDirectory();
        };
    }
    if (!_operations.listRemovableVolumes) {
        _operations.listRemovableVolumes = [] { return QList<Json>(); };
    }
    if (!_operations.readFreeBytes) {
        _operations.readFreeBytes = [](QString path) {
            return offThread([path] { return volumeFreeBytes(path); });
        };
    }
    if (!_operations.readConsumedBytes) {
        _operations.readConsumedBytes = [](QString root) { return resourceBytesConsumed(root); };
    }
    if (!_operations.isDesktop) {
        _operations.isDesktop = [] { return true; };
    }
    if (!_operations.onResourceRootChanged) {
        _operations.onResourceRootChanged = [&storage] {
            return applyResourceStorageRootChange(storage);
        };
    }
}

QCoro::Task<ResourceStorageCandidate>
ResourceStorageLocationService::candidateFor(ResourceStorageCandidate candidate,
                                             bool includeConsumedBytes) const {
    // A volume that went away can keep a listing waiting.
    if (candidate.absent ||
        !co_await guarded(&_alive, &_storage,
                          offThread([path = candidate.path] { return folderIsReachable(path); }))) {
        // The measures are cleared as well, so that an absent place never carries numbers from an
        // earlier look.
        candidate.absent = true;
        candidate.writable = false;
        candidate.freeBytes.reset();
        candidate.consumedBytes.reset();
        co_return candidate;
    }
    candidate.freeBytes =
        co_await guarded(&_alive, &_storage, _operations.readFreeBytes(candidate.path));
    // Free space is read at the place itself, the content's size at the root in it: for a
    // removable "/mnt/card" that is "/mnt/card" and then "/mnt/card/orvel_resources".
    if (includeConsumedBytes) {
        candidate.consumedBytes =
            co_await guarded(&_alive, &_storage,
                             _operations.readConsumedBytes(
                                 resourceContentRootForCandidate(candidate.path, candidate.kind)));
    }
    co_return candidate;
}

QCoro::Task<ResourceStorageSnapshot>
ResourceStorageLocationService::loadSnapshot(ResourceStorageLabels labels,
                                             bool includeConsumedBytes) const {
    const QString internal = normalised(_operations.internalRootPath());
    const std::optional<QString> configured = configuredResourceRootParent(_preferences);
    // Without a configured parent the internal place is in use, and nothing counts as absent.
    const bool configuredAbsent =
        configured && !co_await guarded(&_alive, &_storage, offThread([path = *configured] {
            return folderIsReachable(path);
        }));
    const bool desktop = _operations.isDesktop();

    ResourceStorageSnapshot snapshot;
    snapshot.candidates.append(co_await guarded(
        &_alive, &_storage,
        candidateFor({.kind = ResourceStorageKind::internal,
                      .path = internal,
                      .label = labels.internalLabel,
                      .selected = !configured || normalised(*configured) == internal,
                      .writable = true},
                     includeConsumedBytes)));
    for (const ResourceStorageCandidate& volume : removablePlaces(
             _operations.listRemovableVolumes(), internal, configured, labels.removableLabel)) {
        snapshot.candidates.append(
            co_await guarded(&_alive, &_storage, candidateFor(volume, includeConsumedBytes)));
    }
    // The configured place may be a chosen folder, or a card that the system no longer reports. It
    // is added last, so that the selection still shows in the list. Passing on `absent` spares
    // `candidateFor` a second wait for a folder already found unreachable.
    if (configured && *configured != internal &&
        std::ranges::none_of(snapshot.candidates, [&](const ResourceStorageCandidate& candidate) {
            return normalised(candidate.path) == *configured;
        })) {
        snapshot.candidates.append(co_await guarded(
            &_alive, &_storage,
            candidateFor(
                {.kind = desktop ? ResourceStorageKind::custom : ResourceStorageKind::removable,
                 .path = *configured,
                 .label = desktop ? labels.customLabel : labels.removableLabel,
                 .selected = true,
                 .writable = true,
                 .absent = configuredAbsent},
                includeConsumedBytes)));
    }
    snapshot.selectedPath = configured ? *configured : internal;
    snapshot.configuredRootAbsent = configuredAbsent;
    // The internal place is always in the list, so a second entry is what makes an alternative. An
    // absent place counts too.
    snapshot.hasAlternatives = snapshot.candidates.size() >= 2;
    snapshot.isDesktop = desktop;
    co_return snapshot;
}

QCoro::Task<ResourceStorageSnapshot>
ResourceStorageLocationService::loadSnapshotForSpaceCheck() const {
    // Free bytes are still read; only the count of the content is left out, which
    // `attachConsumedBytes` can add to the same snapshot later.
    co_return co_await guarded(&_alive, &_storage, loadSnapshot({}, false));
}

QCoro::Task<ResourceStorageSnapshot>
ResourceStorageLocationService::attachConsumedBytes(ResourceStorageSnapshot snapshot) const {
    for (ResourceStorageCandidate& candidate : snapshot.candidates) {
        // An absent place keeps an empty size, which is different from a size of zero.
        if (!candidate.absent) {
            candidate.consumedBytes =
                co_await guarded(&_alive, &_storage,
                                 _operations.readConsumedBytes(resourceContentRootForCandidate(
                                     candidate.path, candidate.kind)));
        }
    }
    co_return snapshot;
}

// The root stays closed until this coroutine returns or throws, because `closed` lives that long;
// the root change at the end therefore still runs under it. Dropping the seemingly unused variable
// would let writes in between the steps.
QCoro::Task<> ResourceStorageLocationService::selectPath(QString path) {
    // Nothing is moved, but a download or an install under way names the root that it began in,
    // and would finish where the content no longer is: the switch waits for the writes running,
    // and those that begin meanwhile wait for the switch.
    const std::shared_ptr<void> closed =
        co_await guarded(&_alive, &_storage, _storage.closeRootForSwitch());
    const QString internal = normalised(_operations.internalRootPath());
    const QString target = normalised(path);
    const QString key = resourceRootPathKey.toString();
    // Read before the key is overwritten, since the failure branch below writes this text back, or
    // removes the key when there was none.
    const std::optional<QString> earlier = storedTextOf(_preferences, key);
    if (target == internal) {
        _preferences.remove(key);
        _preferences.setBool(preferInternalResourceRootKey.toString(), true);
    } else {
        const auto parent = configuredResourceRootPath(target);
        if (!parent) {
            throw ResourceStoragePathError(path);
        }
        // The worker can outlast this service, so it is given the clock's address and not `this`.
        // The clock itself has to outlive the worker.
        const Clock* clock = &_clock;
        // The probe comes before the first write to the preferences, so a place that fails it
        // changes nothing there.
        if (!co_await guarded(&_alive, &_storage, offThread([parent = *parent, clock] {
                return probeResourceStorageParentWritable(parent, *clock);
            }))) {
            throw ResourceStorageUnavailableException();
        }
        _preferences.setString(key, *parent);
        _preferences.setBool(preferInternalResourceRootKey.toString(), false);
        if (!co_await guarded(&_alive, &_storage,
                              ensureResourceRootForWrite(
                                  QDir(*parent).filePath(u"orvel_resources"_s), _preferences))) {
            if (earlier) {
                _preferences.setString(key, *earlier);
            } else {
                _preferences.remove(key);
            }
            throw ResourceStorageUnavailableException();
        }
    }
    // Reached for the internal place and for a prepared parent alike; each failure above throws
    // first, so the root change does not run for a refused place.
    co_await guarded(&_alive, &_storage, _operations.onResourceRootChanged());
}

QCoro::Task<std::optional<QString>>
ResourceStorageLocationService::pickCustomDesktopPath(QString title,
                                                      std::function<void()> onUnusable) {
    if (!_operations.isDesktop() || !_operations.pickFolder) {
        co_return std::nullopt;
    }
    const auto picked = co_await guarded(&_alive, &_storage, _operations.pickFolder(title));
    // A closed dialog or a blank answer is no choice at all, so `onUnusable` stays silent.
    if (!picked || trim(*picked).isEmpty()) {
        co_return std::nullopt;
    }
    const auto folder = configuredResourceRootPath(*picked);
    if (!folder) {
        // A folder was chosen, one whose name cannot be stored safely ("a..b"): the user is told,
        // rather than left to wonder why nothing changed.
        if (onUnusable) {
            onUnusable();
        }
        co_return std::nullopt;
    }
    // Only an unavailable place is turned into the callback and an empty result; other exceptions
    // pass on to the caller.
    try {
        co_await guarded(&_alive, &_storage, selectPath(*folder));
    } catch (const ResourceStorageUnavailableException&) {
        if (onUnusable) {
            onUnusable();
        }
        co_return std::nullopt;
    }
    co_return folder;
}

void ResourceStorageLocationService::revealActiveRoot(
    const ResourceStorageSnapshot& snapshot, std::function<void(QString folder)> onFailed) const {
    if (!_operations.isDesktop() || !_operations.revealInFileManager) {
        return;
    }
    // The preferences say whether a root is configured, but the path comes from the snapshot, so
    // the snapshot must have been loaded since the last switch. A configured "/mnt/card" opens
    // "/mnt/card/orvel_resources"; the internal path is opened as it is.
    const bool configured = configuredResourceRoot(_preferences).has_value();
    const QString folder = configured ? QDir(snapshot.selectedPath).filePath(u"orvel_resources"_s)
                                      : snapshot.selectedPath;
    // The callback holds copies of the folder and of `onFailed`, so it may fire after this call
    // has returned. The folder is reported with the system's own separators, on Windows with
    // backslashes.
    _operations.revealInFileManager(folder, [folder, onFailed] {
        if (onFailed) {
            onFailed(QDir::toNativeSeparators(folder));
        }
    });
}

QCoro::Task<std::optional<qint64>> ResourceStorageLocationService::activeRootFreeBytes() const {
    // Without a readable choice the internal root is measured.
    const std::optional<QString> configured = configuredResourceRootParent(_preferences);
    const QString path = configured ? *configured : normalised(_operations.internalRootPath());
    // An unreachable place gives none before any measuring is tried.
    if (!co_await guarded(&_alive, &_storage,
                          offThread([path] { return folderIsReachable(path); }))) {
        co_return std::nullopt;
    }
    co_return co_await guarded(&_alive, &_storage, _operations.readFreeBytes(path));
}

QCoro::Task<std::optional<qint64>>
ResourceStorageLocationService::freeBytesForPath(QString path) const {
    // The operation's own task is handed on, and the path is measured as given, without the
    // reachability check of `activeRootFreeBytes`.
    return _operations.readFreeBytes(path);
}

} // namespace orvel
