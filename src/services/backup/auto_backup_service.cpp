/*
 * Backs up changed projects without being asked, once edits pause and the network allows. A change
 * goes into a pending map and starts a debounce timer; when it fires, the projects are handled in
 * batches, and those that must wait go back into the map. Separately, drains send what the upload
 * queue already holds, started by a retry timer, by the connection coming back or by uploads that
 * wait for a reconnect. Coroutines interleave at their awaits, so the disposed and running flags
 * are checked again after them.
 */
#include "services/backup/auto_backup_service.h"

#include "platform/desktop/network_monitor.h"
#include "services/backup/backend/api_client.h"
#include "services/backup/backend/cloud_config.h"
#include "services/backup/backup_state_service.h"
#include "services/backup/records/backup_errors.h"
#include "services/backup/upload_queue_service.h"
#include "services/security/identity_service.h"
#include "services/system/connectivity_provider.h"
#include "utils/async.h"
#include "utils/clock.h"

#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(logAutoBackup, "orvel.backup.auto")

/// A queue whose next entry is due at once is looked at again after this, not in a loop.
constexpr std::chrono::seconds shortestRetryGap{1};

// The identity is read after initialize() has finished. The caller must keep the service alive
// until then, as the coroutine holds just a pointer to it.
QCoro::Task<std::optional<DeviceIdentity>> loadIdentity(IdentityService* identity) {
    co_await identity->initialize();
    co_return identity->identity();
}

} // namespace

// The policy is left unnamed because it plays no part: one kind other than none is enough. An
// empty list, or a list of none alone, gives false.
bool isManagedCloudBackupConnectionAllowed(CloudBackupNetworkPolicy,
                                           const QList<ConnectionKind>& kinds) {
    return std::any_of(kinds.cbegin(), kinds.cend(),
                       [](ConnectionKind kind) { return kind != ConnectionKind::none; });
}

// Owns the objects behind the operations when the service is built from a cloud configuration.
// Members are destroyed in reverse order, and later ones are built on references to earlier ones,
// so the client must stay first and the order must follow the dependencies.
struct ManagedCloudBackupAutoBackupService::Graph {
    explicit Graph(HttpClient::Options options) : http(std::move(options)) {}

    HttpClient http;
    std::unique_ptr<ManagedCloudBackupApiClient> api;
    std::unique_ptr<ManagedCloudBackupCloudBackupService> backups;
    std::unique_ptr<HttpManagedCloudBackupSignedUploader> uploader;
    std::unique_ptr<ManagedCloudBackupUploadWorker> worker;
    std::unique_ptr<ManagedCloudBackupDrainService> drain;
    ManagedCloudBackupProjectAccessors accessors;
};

ManagedCloudBackupAutoBackupService::ManagedCloudBackupAutoBackupService(Dependencies dependencies,
                                                                         Operations operations)
    : _dependencies(dependencies),
      _operations(std::move(operations)),
      _connectivity(&dependencies.connectivity),
      _debounce(dependencies.clock, dependencies.clockCheck),
      _retry(dependencies.clock, dependencies.clockCheck) {
    // Starting from the real state keeps the first change signal from being mistaken for a
    // transition.
    _lastOnline = _connectivity->isOnline();
    connect(_connectivity, &ConnectivityProvider::changed, this,
            &ManagedCloudBackupAutoBackupService::handleConnectivityChanged);
    // Whichever worker failed an entry, its retry is due here.
    connect(&dependencies.queue, &ManagedCloudBackupUploadQueueService::passEnded, this,
            &ManagedCloudBackupAutoBackupService::scheduleRetry);
}

// Defaulted here, where Graph is complete, as its unique_ptr needs for deletion.
ManagedCloudBackupAutoBackupService::~ManagedCloudBackupAutoBackupService() = default;

std::unique_ptr<ManagedCloudBackupAutoBackupService>
ManagedCloudBackupAutoBackupService::fromCloudConfig(const ManagedCloudBackupCloudConfig& config,
                                                     ManagedCloudBackupSessionService& session,
                                                     ManagedCloudBackupProjectAccessors accessors,
                                                     ManagedCloudBackupShared shared,
                                                     Dependencies dependencies,
                                                     HttpClient::Options http) {
    auto graph = std::make_unique<Graph>(std::move(http));
    graph->api = config.createApiClient(graph->http, session, shared.clock);
    graph->backups = std::make_unique<ManagedCloudBackupCloudBackupService>(*graph->api, shared);
    graph->uploader = std::make_unique<HttpManagedCloudBackupSignedUploader>(*graph->api);
    graph->worker = std::make_unique<ManagedCloudBackupUploadWorker>(
        ManagedCloudBackupUploadWorker::Services{.queue = shared.queue,
                                                 .api = *graph->api,
                                                 .payloads = shared.payloads,
                                                 .uploader = *graph->uploader,
                                                 .connectivity = &dependencies.connectivity,
                                                 .states = &shared.states});
    graph->drain = std::make_unique<ManagedCloudBackupDrainService>(shared.states, shared.queue,
                                                                    *graph->worker);
    graph->accessors = std::move(accessors);

    // The operations capture this raw pointer. Moving the unique_ptr into the service below leaves
    // the Graph at the same address, so the pointer holds for as long as the service keeps it.
    Graph* parts = graph.get();
    IdentityService& identity = shared.identity;
    auto service = std::make_unique<ManagedCloudBackupAutoBackupService>(
        dependencies,
        Operations{.identity = [&identity] { return loadIdentity(&identity); },
                   .backUp =
                       [parts](Project project, DeviceIdentity owner, qsizetype limit) {
                           return parts->backups->backUpProject(
                               std::move(project), std::move(owner), parts->accessors, limit);
                       },
                   .drain = [parts](qsizetype limit) { return parts->drain->drainOnce(limit); },
                   .reconnect =
                       [parts](QString localProjectId, DeviceIdentity owner) {
                           return parts->backups->reconnectProject(std::move(localProjectId),
                                                                   std::move(owner));
                       }});
    service->_graph = std::move(graph);
    return service;
}

// Notes a change. A project noted twice before the timer fires keeps its latest copy, since the
// insert replaces the earlier one. Projects that are deleted or have a blank id are ignored.
void ManagedCloudBackupAutoBackupService::scheduleProjectBackup(const Project& project) {
    if (_disposed || project.id.trimmed().isEmpty() || project.isDeleted()) {
        return;
    }
    _pending.insert(project.id, project);
    // Placed after the insert, and undone by releasePending() once the project is dealt with;
    // until then the state service treats it as pending.
    holdPending(project.id);
    launch(guarded(this, markProjectPending(project.id)));
    scheduleTimer();
}

// Finds changes that were marked pending but did not reach the queue, for instance because the app
// closed first. A state count of 1 with 0 queued entries is scheduled again; a count of 2 with 2
// queued is left to the drain. Both services must be initialized, or an unread queue would look
// empty.
void ManagedCloudBackupAutoBackupService::scheduleUnsentBackups(const QList<Project>& projects) {
    const ManagedCloudBackupStateService& states = _dependencies.states;
    const ManagedCloudBackupUploadQueueService& queue = _dependencies.queue;
    if (!states.isInitialized() || !queue.isInitialized()) {
        return;
    }
    for (const Project& project : projects) {
        const auto state = states.activeStateForLocalProject(project.id);
        if (state && state->pendingUploadCount > 0 && queue.pendingCount(state->projectId) == 0) {
            scheduleProjectBackup(project);
        }
    }
}

QCoro::Task<> ManagedCloudBackupAutoBackupService::markProjectPending(QString localProjectId) {
    try {
        ManagedCloudBackupStateService& states = _dependencies.states;
        states.ensureInitialized();
        const auto state = states.activeStateForLocalProject(localProjectId);
        // A count above zero is left alone: 3 queued uploads stay 3 and are not reset to 1.
        if (state && state->pendingUploadCount == 0) {
            states.updatePendingUploadCount(localProjectId, 1);
        }
    } catch (const std::exception& error) {
        qCDebug(logAutoBackup) << "A pending backup was not shown:" << error.what();
    }
    co_return;
}

// Counts from now, so a further change moves the deadline back and a burst of edits ends in one
// run.
void ManagedCloudBackupAutoBackupService::scheduleTimer() {
    _debounce.setAt(_dependencies.clock.nowUtc() + debounce,
                    [this] { launch(guarded(this, runPendingBackups())); });
}

// Works through the pending projects, with one run at a time. A call that arrives during a run
// sets the timer again if there is work, rather than starting a second run.
QCoro::Task<> ManagedCloudBackupAutoBackupService::runPendingBackups() {
    if (_disposed) {
        co_return;
    }
    if (_running) {
        if (!_pending.isEmpty()) {
            scheduleTimer();
        }
        co_return;
    }
    _running = true;
    try {
        while (!_disposed && !_pending.isEmpty()) {
            // The map is emptied before the batch starts, so that changes noted during the awaits
            // collect in it and the loop picks them up as a new batch.
            const QList<Project> batch = _pending.values();
            _pending.clear();
            // True means that projects were put back to wait. Going round again at once would meet
            // the same obstacle, so the loop ends and the timer brings them back later.
            if (co_await guarded(this, runProjectBatch(batch))) {
                break;
            }
        }
    } catch (const std::exception&) {
        // Without this reset an exception would leave the flag set and block later runs.
        _running = false;
        if (!_disposed && !_pending.isEmpty()) {
            scheduleTimer();
        }
        throw;
    }
    _running = false;
    if (_disposed) {
        co_return;
    }
    if (!_pending.isEmpty()) {
        scheduleTimer();
    }
    // Uploads waiting for a reconnect are not helped by another backup; the drain is what
    // reconnects their projects.
    if (hasRefusedUploads()) {
        drainNow();
    }
    scheduleRetry();
}

// A copy noted during the batch is newer, so an existing entry wins over the one put back.
void ManagedCloudBackupAutoBackupService::putBack(const QList<Project>& projects) {
    for (const Project& project : projects) {
        _pending.insertIfAbsent(project.id, project);
    }
}

// Recorded twice: in the state service, and in a set of this object's own holds, which lets
// dispose() give back exactly those.
void ManagedCloudBackupAutoBackupService::holdPending(const QString& localProjectId) {
    _held.insert(localProjectId);
    _dependencies.states.holdPending(localProjectId);
}

// Ends the hold and then sets the shown count to the real one. After markProjectPending() set it
// to 1, a backup that left nothing in the queue brings it to 0 here.
void ManagedCloudBackupAutoBackupService::releasePending(const QString& localProjectId) {
    // Held again by a change noted meanwhile, it stays.
    if (_pending.contains(localProjectId) || !_held.remove(localProjectId)) {
        return;
    }
    ManagedCloudBackupStateService& states = _dependencies.states;
    states.releasePending(localProjectId);
    // What the hold kept shown gives way to what the queue holds.
    try {
        if (const auto state = states.stateForLocalProject(localProjectId)) {
            const qint64 queued = _dependencies.queue.pendingCount(state->projectId);
            if (queued != state->pendingUploadCount) {
                states.updatePendingUploadCount(localProjectId, queued);
            }
        }
    } catch (const std::exception& error) {
        qCWarning(logAutoBackup) << "A pending count was not recorded:" << error.what();
    }
}

// Backs up the projects in turn and returns true when some were put back to wait. Being offline or
// failing to load the identity puts back the whole batch; a disallowed connection puts back one
// project.
QCoro::Task<bool> ManagedCloudBackupAutoBackupService::runProjectBatch(QList<Project> batch) {
    if (isPausedForOffline()) {
        putBack(batch);
        co_return true;
    }
    std::optional<DeviceIdentity> identity;
    try {
        _dependencies.states.ensureInitialized();
        identity = co_await guarded(this, _operations.identity());
    } catch (const std::exception& error) {
        qCWarning(logAutoBackup) << "Backups wait for the identity:" << error.what();
        if (!_disposed) {
            putBack(batch);
        }
        co_return true;
    }
    // Loading worked but there is no identity, so waiting would not help: the holds end and the
    // projects are dropped from this round.
    if (!identity) {
        for (const Project& project : batch) {
            releasePending(project.id);
        }
        co_return false;
    }
    bool deferred = false;
    for (const Project& project : batch) {
        // An earlier await may have let dispose() run, which already released the holds.
        if (_disposed) {
            break;
        }
        // Looked up for each project at its turn, because the backups before it took time and the
        // state may have changed.
        const auto state = _dependencies.states.stateForLocalProject(project.id);
        if (!state || !state->isActive()) {
            releasePending(project.id);
            continue;
        }
        if (!canUploadNow(state->networkPolicy)) {
            _pending.insertIfAbsent(project.id, project);
            deferred = true;
            continue;
        }
        try {
            const ManagedCloudBackupManualBackupResult result =
                co_await guarded(this, _operations.backUp(project, *identity, uploadLimit));
            // A reported failure still reaches the release below, which sets the count to what the
            // queue holds. A thrown failure skips the release.
            if (result.failed) {
                // The failed upload is the failure, in the words that the state holds.
                recordFailure(project.id, uploadFailureMessage(result.state.lastError));
            }
        } catch (const std::exception&) {
            recordFailure(project.id, backupFailureMessage(std::current_exception(),
                                                           BackendFailureText::named));
            // A backup that failed before it queued the change leaves it unsent: still pending,
            // until a later backup collects it.
            continue;
        }
        releasePending(project.id);
    }
    co_return deferred;
}

// Keeps the pending count as it was, so that recording the failure does not make unsent work look
// sent. Errors in recording are logged and go no further, so that the caller's loop can move on to
// the next project.
void ManagedCloudBackupAutoBackupService::recordFailure(const QString& localProjectId,
                                                        const QString& message) {
    try {
        ManagedCloudBackupStateService& states = _dependencies.states;
        if (const auto state = states.stateForLocalProject(localProjectId)) {
            states.markBackupFailed(message, localProjectId, state->pendingUploadCount);
        }
    } catch (const std::exception& error) {
        qCWarning(logAutoBackup) << "A failed backup was not recorded:" << error.what();
    }
}

// If the connection kinds cannot be read, the answer is no and the work waits.
bool ManagedCloudBackupAutoBackupService::canUploadNow(CloudBackupNetworkPolicy policy) const {
    try {
        return isManagedCloudBackupConnectionAllowed(policy, _dependencies.network.currentKinds());
    } catch (const std::exception&) {
        return false;
    }
}

// Without a connectivity provider the service does not count as offline.
bool ManagedCloudBackupAutoBackupService::isPausedForOffline() const {
    return _connectivity && !_connectivity->isOnline();
}

void ManagedCloudBackupAutoBackupService::drainNow() {
    if (!_disposed) {
        launch(guarded(this, runDrain()));
    }
}

// Sends queued uploads, and sends once more if at least one refused project could be reconnected,
// because its entries could not go out the first time.
QCoro::Task<> ManagedCloudBackupAutoBackupService::runDrain() {
    if (_disposed || !canUploadNow(CloudBackupNetworkPolicy::wifiAndMobile)) {
        co_return;
    }
    // A counter rather than a flag, since drainNow() does not check for a running drain and two
    // can overlap.
    ++_drains;
    try {
        (void)co_await guarded(this, _operations.drain(drainLimit));
        if (co_await guarded(this, reconnectRefusedProjects())) {
            (void)co_await guarded(this, _operations.drain(drainLimit));
        }
    } catch (const std::exception& error) {
        qCDebug(logAutoBackup) << "A drain failed:" << error.what();
    }
    // Reached after a failure too, because the handler above does not rethrow; the counter stays
    // balanced and the next retry is still planned.
    --_drains;
    scheduleRetry();
}

bool ManagedCloudBackupAutoBackupService::hasRefusedUploads() const {
    const ManagedCloudBackupStateService& states = _dependencies.states;
    // Without a reconnect operation the question is moot, so the answer is no and no drain is
    // started for it.
    if (!_operations.reconnect || !states.isInitialized() || !_dependencies.queue.isInitialized()) {
        return false;
    }
    for (const auto& [localProjectId, state] : states.statesByLocalProjectId()) {
        if (waitsForReconnect(state)) {
            return true;
        }
    }
    return false;
}

// A project qualifies when its sign-in must be bound again, it is active, its identifiers are
// known and the queue has entries for it. With an empty queue there is nothing to gain from
// reconnecting now.
bool ManagedCloudBackupAutoBackupService::waitsForReconnect(const CloudBackupState& state) const {
    return state.requiresAuthRebind && state.isActive() && state.hasIdentifiers() &&
           _dependencies.queue.pendingCount(state.projectId) > 0;
}

// Returns true if one or more projects were reconnected, which tells runDrain() that a second
// drain is worthwhile. One project's failure is recorded and does not stop the others.
QCoro::Task<bool> ManagedCloudBackupAutoBackupService::reconnectRefusedProjects() {
    if (_disposed || !hasRefusedUploads()) {
        co_return false;
    }
    const std::optional<DeviceIdentity> identity = co_await guarded(this, _operations.identity());
    if (!identity) {
        co_return false;
    }
    bool reconnected = false;
    for (const auto& [localProjectId, state] : _dependencies.states.statesByLocalProjectId()) {
        // Checked again at each turn, since the service may be disposed during an earlier
        // reconnect.
        if (_disposed || !waitsForReconnect(state)) {
            continue;
        }
        try {
            co_await guarded(this, _operations.reconnect(localProjectId, *identity));
            reconnected = true;
        } catch (const std::exception&) {
            // The project stays marked, which the user is shown, and its uploads wait.
            recordFailure(localProjectId, backupFailureMessage(std::current_exception(),
                                                               BackendFailureText::named));
        }
    }
    co_return reconnected;
}

// Sets the one retry timer to the queue's next attempt. It runs after a queue pass, a drain or a
// batch run, so the timer follows the queue as it changes.
void ManagedCloudBackupAutoBackupService::scheduleRetry() {
    if (_disposed) {
        return;
    }
    ManagedCloudBackupUploadQueueService& queue = _dependencies.queue;
    if (!queue.isInitialized()) {
        return;
    }
    const ManagedCloudBackupStateService& states = _dependencies.states;
    const std::optional<Timestamp> next = queue.nextAttemptAt(
        states.isInitialized() ? states.heldBackupProjectIds() : QSet<QString>());
    // While offline the timer is cancelled, not postponed; handleConnectivityChanged() drains when
    // the connection returns.
    if (!next || isPausedForOffline()) {
        _retry.cancel();
        return;
    }
    // An attempt that was due 5 seconds ago is set for 1 second from now, while one due in 30
    // seconds keeps its time.
    const Timestamp due = std::max(*next, _dependencies.clock.nowUtc() + shortestRetryGap);
    _retry.setAt(due, [this] { drainNow(); });
}

// Acts on a change from offline to online or back, and ignores signals that repeat the known
// state. Coming online runs the pending backups without waiting for the debounce, and drains the
// queue as well.
void ManagedCloudBackupAutoBackupService::handleConnectivityChanged() {
    if (_disposed || !_connectivity) {
        return;
    }
    const bool online = _connectivity->isOnline();
    if (online == _lastOnline) {
        return;
    }
    _lastOnline = online;
    if (online) {
        _debounce.cancel();
        launch(guarded(this, runPendingBackups()));
        drainNow();
    }
}

// Ends the work for good. The flag is set first, so that coroutines resuming later stop at their
// next check. Pending projects are dropped here, but their counts in the state service are left as
// they are, which is what scheduleUnsentBackups() looks for.
void ManagedCloudBackupAutoBackupService::dispose() {
    _disposed = true;
    _debounce.cancel();
    _retry.cancel();
    _pending.clear();
    // The set is emptied before the releases run, so a releasePending() that comes later finds no
    // hold and returns.
    for (const QString& localProjectId : std::exchange(_held, {})) {
        _dependencies.states.releasePending(localProjectId);
    }
    // Disconnecting needs the pointer, so it comes before the clear.
    if (_connectivity) {
        disconnect(_connectivity, nullptr, this, nullptr);
    }
    _connectivity.clear();
    if (_graph) {
        _graph->http.cancelAll();
    }
}

} // namespace orvel
