/*
 * Keeps the backup state of each local project in memory and writes the whole map as one JSON text
 * to the preferences after a change. initialize must run first; the methods that read or change
 * the map throw until it has. Changes to a single state run through updateState and saveState,
 * which check it, apply a pending hold, persist and then announce the change. Holds and the last
 * stamps given out live in memory only and are not part of the stored text.
 */
#include "services/backup/backup_state_service.h"

#include "platform/preferences/preference_store.h"
#include "services/backup/records/backup_errors.h"
#include "utils/clock.h"
#include "utils/json.h"

#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(logStates, "orvel.backup.states")

const QString statesKey = QStringLiteral("managed_cloud_backup_states");

// Stricter than reading: a state may parse well and still be useless without its identifiers.
// initialize drops such entries.
bool isUsable(const QString& localProjectId, const CloudBackupState& state) {
    return !localProjectId.trimmed().isEmpty() && state.hasIdentifiers() &&
           state.pendingUploadCount >= 0;
}

/// The readable states under their keys as written. A stored text that is damaged as a whole is
/// removed, so that the next start does not meet it again.
ManagedCloudBackupStateService::States readStoredStates(PreferenceStore& preferences) {
    std::optional<QString> text;
    try {
        // A value of another type under this key throws. It is removed like damaged text, and the
        // service starts with no states.
        text = preferences.getString(statesKey);
    } catch (const PreferenceTypeException&) {
        preferences.remove(statesKey);
        return {};
    }
    if (!text || text->isEmpty()) {
        return {};
    }
    const auto json = tryParseJson(*text);
    if (!json || !json->is_object()) {
        preferences.remove(statesKey);
        return {};
    }
    ManagedCloudBackupStateService::States loaded;
    for (const auto& [key, value] : json->items()) {
        const QString id = jsonText(key);
        // One bad entry costs only itself: it is skipped here or in the handler below, and the
        // others still load.
        if (id.trimmed().isEmpty() || !value.is_object()) {
            continue;
        }
        try {
            loaded.insert(id, CloudBackupState::fromJson(value));
        } catch (const JsonError& error) {
            qCWarning(logStates) << "Skipped an unreadable backup state:" << error.what();
        }
    }
    return loaded;
}

void checkPendingCount(qint64 count) {
    if (count < 0) {
        throw CloudBackupArgumentError(QStringLiteral("pendingUploadCount"),
                                       QStringLiteral("must be >= 0"), QString::number(count));
    }
}

} // namespace

ManagedCloudBackupStateService::ManagedCloudBackupStateService(PreferenceStore& preferences,
                                                               const Clock& clock)
    : _preferences(preferences), _clock(clock) {}

// Replaces the states in memory with the usable stored ones, so it may be called again to read
// them anew.
void ManagedCloudBackupStateService::initialize() {
    const States loaded = readStoredStates(_preferences);
    States kept;
    for (const auto& [id, state] : loaded) {
        if (isUsable(id, state)) {
            kept.insert(id, state);
        }
    }
    _states = std::move(kept);
    // Set before the notice goes out, as a listener may call a method that requires it.
    _initialized = true;
    // The text is rewritten only when the loop above dropped something. Entries that could not be
    // read were never in the loaded map, so they alone cause no write.
    if (_states.size() < loaded.size()) {
        persist();
    }
    emit changed();
}

void ManagedCloudBackupStateService::requireInitialized() const {
    if (!_initialized) {
        throw CloudBackupStateError(
            QStringLiteral("ManagedCloudBackupStateService is not initialized"));
    }
}

ManagedCloudBackupStateService::States
ManagedCloudBackupStateService::statesByLocalProjectId() const {
    requireInitialized();
    return _states;
}

std::optional<CloudBackupState>
ManagedCloudBackupStateService::stateForLocalProject(const QString& id) const {
    requireInitialized();
    return _states.get(id);
}

// An inactive state is reported as none, the same as an unknown project.
std::optional<CloudBackupState>
ManagedCloudBackupStateService::activeStateForLocalProject(const QString& id) const {
    auto state = stateForLocalProject(id);
    return state && state->isActive() ? state : std::nullopt;
}

// Returns backup project ids, not local ones. If local projects A and B both point to backup
// project P and only A is active, P lands in both sets and is taken out of the result.
QSet<QString> ManagedCloudBackupStateService::heldBackupProjectIds() const {
    requireInitialized();
    QSet<QString> held;
    QSet<QString> active;
    for (const auto& [localProjectId, state] : _states) {
        (state.isActive() ? active : held).insert(state.projectId);
    }
    // A backup project that another of the install's projects still backs up goes on.
    return held.subtract(active);
}

// Refuses what initialize would drop at the next start, so that a saved state is not lost without
// notice. The callers run it before they change the map.
void ManagedCloudBackupStateService::checkSavable(const QString& localProjectId,
                                                  const CloudBackupState& state) {
    refuseBlankArgument("localProjectId", localProjectId);
    refuseBlankArgument("state.projectId", state.projectId);
    refuseBlankArgument("state.orgId", state.orgId);
    if (state.pendingUploadCount < 0) {
        throw CloudBackupArgumentError(QStringLiteral("state.pendingUploadCount"),
                                       QStringLiteral("must be >= 0"),
                                       QString::number(state.pendingUploadCount));
    }
}

// While a hold is set, an active project shows at least one pending upload. A count of 0 becomes
// 1, a count of 3 stays 3, and an inactive state is left alone.
CloudBackupState ManagedCloudBackupStateService::withHeld(const QString& localProjectId,
                                                          const CloudBackupState& state) const {
    // A project that is not backed up has nothing pending, whatever waits.
    return _held.contains(localProjectId) && state.isActive() && state.pendingUploadCount == 0
               ? state.copyWith({.pendingUploadCount = 1})
               : state;
}

// Each hold gets a higher number than the one before, also for the same project, whose older mark
// it replaces. The saved count does not change until the next save.
void ManagedCloudBackupStateService::holdPending(const QString& localProjectId) {
    _held.insert(localProjectId, ++_lastHold);
}

// A release clears only holds up to its mark. If a project was held as 5 and then again as 6,
// releasing with 5 leaves the newer hold in place, and releasing with 6 ends it.
void ManagedCloudBackupStateService::releasePending(const QString& localProjectId, quint64 mark) {
    if (const auto held = _held.constFind(localProjectId); held != _held.cend() && *held <= mark) {
        _held.erase(held);
    }
}

// The result may differ from the state passed in, because a hold can raise its pending count;
// callers should go on with what is returned.
CloudBackupState ManagedCloudBackupStateService::saveState(const QString& localProjectId,
                                                           const CloudBackupState& state) {
    requireInitialized();
    checkSavable(localProjectId, state);
    const CloudBackupState saved = withHeld(localProjectId, state);
    // The insertion is made in a copy, so that an exception during it leaves the current states
    // whole.
    States next = _states;
    next.insert(localProjectId, saved);
    _states = std::move(next);
    persist();
    emit changed();
    return saved;
}

// Saves in the map's order up to the first state that is refused, then throws. With three states
// of which the second is blank, the first is saved and announced, the third is not tried, and the
// error reaches the caller.
void ManagedCloudBackupStateService::saveStates(const States& states) {
    requireInitialized();
    if (states.isEmpty()) {
        return;
    }
    // One copy, one write and one notice for the lot: a restore may bring thousands of states,
    // and the stored text holds them all.
    States next = _states;
    // The error is held back until the states accepted before it are written. Thrown from the
    // loop, it would lose them.
    std::exception_ptr refused;
    qsizetype saved = 0;
    for (const auto& [id, state] : states) {
        try {
            checkSavable(id, state);
        } catch (const CloudBackupArgumentError&) {
            refused = std::current_exception();
            break;
        }
        next.insert(id, withHeld(id, state));
        ++saved;
    }
    if (saved > 0) {
        _states = std::move(next);
        persist();
        emit changed();
    }
    if (refused) {
        std::rethrow_exception(refused);
    }
}

// Reads the current state, lets the callback derive a new one and saves that with all of
// saveState's checks. A project without a state is an error here; only saveState and saveStates
// can add one.
CloudBackupState ManagedCloudBackupStateService::updateState(
    const QString& localProjectId,
    const std::function<CloudBackupState(const CloudBackupState&)>& change) {
    const auto current = stateForLocalProject(localProjectId);
    if (!current) {
        throw CloudBackupStateError(
            QStringLiteral("Managed backup state was not found for local project: ") +
            localProjectId);
    }
    return saveState(localProjectId, change(*current));
}

// Only works on a project that already has a state, as updateState throws otherwise.
CloudBackupState ManagedCloudBackupStateService::activateProject(const QString& localProjectId) {
    return updateState(localProjectId, [](const CloudBackupState& state) {
        return state.copyWith({.enabled = true,
                               .enrollmentStatus = CloudBackupEnrollmentStatus::active,
                               .lastError = QString()});
    });
}

CloudBackupState ManagedCloudBackupStateService::disableProject(const QString& localProjectId) {
    // The last error, the checkpoint and the pending count are not named here, unlike in
    // activateProject, which also passes a last error.
    return updateState(localProjectId, [](const CloudBackupState& state) {
        return state.copyWith(
            {.enabled = false, .enrollmentStatus = CloudBackupEnrollmentStatus::disabled});
    });
}

CloudBackupState
ManagedCloudBackupStateService::markCheckpointQueued(const CloudBackupUploadQueueEntry& entry,
                                                     const QString& localProjectId,
                                                     qint64 pendingUploadCount) {
    checkPendingCount(pendingUploadCount);
    return updateState(localProjectId, [&](const CloudBackupState& state) {
        // A backup that began before another of the project may be queued after it. Its stamp
        // would take the project's clock back, and the state speaks of the newer checkpoint.
        if (state.overtakes(entry.hlc)) {
            // Only the count and the error are set; the stamp and the checkpoint id remain those
            // of the newer backup.
            return state.copyWith(
                {.pendingUploadCount = pendingUploadCount, .lastError = QString()});
        }
        return state.copyWith({.lastEntityHlc = entry.hlc,
                               .lastCheckpointId = entry.id,
                               .pendingUploadCount = pendingUploadCount,
                               .lastError = QString()});
    });
}

// Gives a stamp that follows both the saved one and the last one given out. The saved stamp alone
// would not do: it moves only when a checkpoint is queued, so two backups begun before that would
// both start from the same value. A project without a state starts from no saved stamp.
HlcTimestamp ManagedCloudBackupStateService::nextStamp(const QString& localProjectId,
                                                       const QString& nodeId) {
    std::optional<HlcTimestamp> last =
        stateForLocalProject(localProjectId).value_or(CloudBackupState{}).lastEntityHlc;
    // The remembered stamp wins only when it is later. If the saved state has moved on past it,
    // for example through a restore, the saved one is the base.
    if (const auto given = _stamped.constFind(localProjectId);
        given != _stamped.cend() && (!last || last->compareTo(*given) < 0)) {
        last = *given;
    }
    const HlcTimestamp stamp = ManagedCloudBackupHlcService(last, nodeId, _clock).next();
    _stamped.insert(localProjectId, stamp);
    return stamp;
}

// Sets the checkpoint and the time of success but leaves the entity stamp, which
// markCheckpointQueued sets.
CloudBackupState ManagedCloudBackupStateService::markBackupSucceeded(const QString& checkpointId,
                                                                     const QString& localProjectId,
                                                                     qint64 pendingUploadCount) {
    checkPendingCount(pendingUploadCount);
    const Timestamp now = _clock.nowUtc();
    return updateState(localProjectId, [&](const CloudBackupState& state) {
        return state.copyWith({.lastCheckpointId = checkpointId,
                               .lastSuccessfulBackupAt = now,
                               .pendingUploadCount = pendingUploadCount,
                               .lastError = QString()});
    });
}

// The last checkpoint and the last successful time stay, so the state still tells what was backed
// up before the failure.
CloudBackupState ManagedCloudBackupStateService::markBackupFailed(const QString& error,
                                                                  const QString& localProjectId,
                                                                  qint64 pendingUploadCount) {
    checkPendingCount(pendingUploadCount);
    return updateState(localProjectId, [&](const CloudBackupState& state) {
        return state.copyWith({.pendingUploadCount = pendingUploadCount, .lastError = error});
    });
}

CloudBackupState
ManagedCloudBackupStateService::updatePendingUploadCount(const QString& localProjectId,
                                                         qint64 pendingUploadCount) {
    checkPendingCount(pendingUploadCount);
    return updateState(localProjectId, [&](const CloudBackupState& state) {
        return state.copyWith({.pendingUploadCount = pendingUploadCount});
    });
}

// Looks at the states it is given and not at the service's own, so it needs no initialize. A
// disabled state counts too, since only the creator and the identifiers are compared. A blank
// fingerprint is turned away first, because it would match states that have no creator.
bool ManagedCloudBackupStateService::hasLocalCloudBackupApprovalForIdentity(
    const QString& fingerprint, const States& states) {
    const QString own = fingerprint.trimmed();
    if (own.isEmpty()) {
        return false;
    }
    for (const auto& [id, state] : states) {
        if (state.creatorFingerprint.trimmed() == own && state.hasIdentifiers()) {
            return true;
        }
    }
    return false;
}

// Removing an unknown id writes and announces nothing. The last stamp given out is kept, so if the
// project gets a state again in this run, its stamps go on from there.
void ManagedCloudBackupStateService::removeState(const QString& localProjectId) {
    requireInitialized();
    if (_states.remove(localProjectId)) {
        persist();
        emit changed();
    }
}

void ManagedCloudBackupStateService::persist() {
    Json json = Json::object();
    // Appending straight to the object's underlying container skips the lookup by name, which
    // would make writing thousands of states quadratic.
    auto& members = json.get_ref<Json::object_t&>();
    members.reserve(_states.size());
    // The ids are unique already: setting each by name would search the members written before.
    for (const auto& [id, state] : _states) {
        members.emplace_back(id.toStdString(), state.toJson());
    }
    // The whole text is replaced each time, so a removed state vanishes from the store by not
    // being written.
    _preferences.setString(statesKey, toJsonText(json));
}

} // namespace orvel
