/*
 * Runs a project's backup from the eligibility check to the upload, and renews the binding of
 * projects whose state asks for it. A backup first gets the signing and exchange keys, then an
 * active state, then the recipients for that state, and hands all of it to `_manual`, which works
 * through the checkpoint, inventory and worker services wired together in the constructor. The
 * states, the queue and the payload store are shared with the rest of the application, so the
 * waits are guarded by both this service and the queue, and a flow ends when either has gone.
 */
#include "services/backup/cloud_backup_service.h"

#include "models/identity/trust_recipients.h"
#include "services/backup/backend/api_client.h"
#include "services/backup/backup_eligibility.h"
#include "services/backup/backup_state_service.h"
#include "services/backup/records/backup_errors.h"
#include "services/backup/recovery_keys.h"
#include "services/backup/upload_queue_service.h"
#include "services/bundles/cloud_backup_bundle_exporter.h"
#include "services/security/identity_service.h"
#include "utils/async.h"
#include "utils/clock.h"

namespace orvel {

ManagedCloudBackupCloudBackupService::ManagedCloudBackupCloudBackupService(
    ManagedCloudBackupApiClient& api, ManagedCloudBackupShared shared)
    : _api(api),
      _shared(shared),
      _exporter(std::make_unique<BundleServiceManagedCloudBackupBundleExporter>(shared.folders,
                                                                                shared.clock)),
      _builder(
          [exporter = _exporter.get()](SyncCheckpoint checkpoint) {
              // The lambda holds a plain pointer, which is good only as long as `_exporter` keeps
              // the object: an export must not outlast this service.
              return exporter->exportSyncBundle(std::move(checkpoint));
          },
          shared.clock),
      _checkpoints(shared.queue, shared.payloads, _builder),
      _inventories(shared.queue, shared.payloads, shared.clock),
      _uploader(api),
      _worker({.queue = shared.queue,
               .api = api,
               .payloads = shared.payloads,
               .uploader = _uploader,
               .states = &shared.states}),
      _projectBackups(_checkpoints, _inventories, _worker),
      _manual(_projectBackups, shared.states, shared.queue),
      _enrollment(api, shared.identity, shared.states, shared.secrets) {}

ManagedCloudBackupCloudBackupService::~ManagedCloudBackupCloudBackupService() = default;

QCoro::Task<ManagedCloudBackupManualBackupResult>
ManagedCloudBackupCloudBackupService::backUpProject(Project project, DeviceIdentity identity,
                                                    ManagedCloudBackupProjectAccessors accessors,
                                                    qsizetype uploadLimit) {
    ManagedCloudBackupStateService& states = _shared.states;
    states.ensureInitialized();
    // Eligibility comes before the keys and the backend are asked for anything, so a refused
    // project is neither enrolled nor activated. The exception carries the reason.
    const auto eligibility =
        ManagedCloudBackupEligibilityService::checkProject(identity.fingerprint, project);
    if (!eligibility.allowed) {
        throw ManagedCloudBackupProjectBackupException(
            QStringLiteral("Project is not eligible for managed backup"), eligibility.reason);
    }
    const SigningKeyPair signing =
        co_await guarded(&_alive, &_shared.queue, _shared.identity.getSigningKeyPair());
    const ExchangeKeyPair exchange =
        co_await guarded(&_alive, &_shared.queue, _shared.identity.getExchangeKeyPair());
    const CloudBackupState state = co_await guarded(
        &_alive, &_shared.queue, activeOrEnrolledState(project, identity, signing, exchange));
    // The recipients depend on the state just settled, as its organisation must match the one that
    // the backend names.
    QList<TrustMember> recipients =
        co_await guarded(&_alive, &_shared.queue, recipientMembers(identity, state));
    // Copied now because `project` and `identity` are moved into the request below, while the
    // stamp function runs later and needs both the project's id and the fingerprint.
    const QString localProjectId = project.id;
    // The stamp is taken as the project is collected, after every wait: a backup that began
    // earlier but collected later holds the newer work and must carry the later stamp.
    auto stamp = [&states, localProjectId, nodeId = identity.fingerprint] {
        return states.nextStamp(localProjectId, nodeId);
    };
    co_return co_await guarded(
        &_alive, &_shared.queue,
        _manual.backUpNow({.localProjectId = localProjectId,
                           .content = {.project = std::move(project),
                                       .identity = std::move(identity),
                                       .signingKeyPair = signing,
                                       .exchangeKeyPair = exchange,
                                       .recipientMembers = std::move(recipients),
                                       .accessors = std::move(accessors),
                                       .stampOnCollection = std::move(stamp),
                                       .runUpload = true,
                                       .uploadLimit = uploadLimit}}));
}

// Gives a state that a backup can run under, in one of four ways: a state with its ids is rebound
// when it asks for that, returned as it is when active, or activated when it is off or paused.
// Without a state, or with one that lacks its ids, the project is enrolled anew.
QCoro::Task<CloudBackupState> ManagedCloudBackupCloudBackupService::activeOrEnrolledState(
    Project project, DeviceIdentity identity, SigningKeyPair signing, ExchangeKeyPair exchange) {
    ManagedCloudBackupStateService& states = _shared.states;
    const std::optional<CloudBackupState> stored = states.stateForLocalProject(project.id);
    if (stored && stored->hasIdentifiers()) {
        // Asked before `isActive`, since a state can be active and still need its rebind; the
        // other order would return it with the old binding.
        if (stored->requiresAuthRebind) {
            co_return co_await guarded(&_alive, &_shared.queue,
                                       rebind(project.id, identity, signing, exchange, *stored));
        }
        if (stored->isActive()) {
            co_return *stored;
        }
        co_return states.activateProject(project.id);
    }
    // Unlike `rebind`, this passes no recovered backup project, as there is no usable id to pass.
    // The local id also serves as the app's project id.
    const auto result =
        co_await guarded(&_alive, &_shared.queue,
                         _enrollment.enrollWithDefaultSupportOrg({.localProjectId = project.id,
                                                                  .appProjectId = project.id,
                                                                  .identity = identity,
                                                                  .exchangeKeyPair = exchange,
                                                                  .signingKeyPair = signing}));
    co_return result.state;
}

// Rebinds without making a backup. It returns quietly when there is no state, when the state lacks
// its ids or when no rebind is asked for, so a repeated call after a rebind that cleared the flag
// does nothing.
QCoro::Task<> ManagedCloudBackupCloudBackupService::reconnectProject(QString localProjectId,
                                                                     DeviceIdentity identity) {
    ManagedCloudBackupStateService& states = _shared.states;
    states.ensureInitialized();
    const std::optional<CloudBackupState> stored = states.stateForLocalProject(localProjectId);
    if (!stored || !stored->hasIdentifiers() || !stored->requiresAuthRebind) {
        co_return;
    }
    const SigningKeyPair signing =
        co_await guarded(&_alive, &_shared.queue, _shared.identity.getSigningKeyPair());
    const ExchangeKeyPair exchange =
        co_await guarded(&_alive, &_shared.queue, _shared.identity.getExchangeKeyPair());
    co_await guarded(
        &_alive, &_shared.queue,
        rebind(std::move(localProjectId), std::move(identity), signing, exchange, *stored));
}

// Enrolls again under the stored backup project's id and network policy, then merges the answer
// with what was known here. If the enrollment throws, the merge, the save and the retry are all
// skipped.
QCoro::Task<CloudBackupState>
ManagedCloudBackupCloudBackupService::rebind(QString localProjectId, DeviceIdentity identity,
                                             SigningKeyPair signing, ExchangeKeyPair exchange,
                                             CloudBackupState stored) {
    const auto result = co_await guarded(
        &_alive, &_shared.queue,
        _enrollment.enrollWithDefaultSupportOrg({.localProjectId = localProjectId,
                                                 .appProjectId = localProjectId,
                                                 .identity = std::move(identity),
                                                 .exchangeKeyPair = exchange,
                                                 .signingKeyPair = signing,
                                                 .recoveredBackupProjectId = stored.projectId,
                                                 .networkPolicy = stored.networkPolicy}));
    // What the answer leaves out is still true here: the next stamp must come after the last one,
    // and the next checkpoint builds on the last.
    const CloudBackupState& bound = result.state;
    ManagedCloudBackupUploadQueueService& queue = _shared.queue;
    queue.ensureInitialized();
    // In each choice `nullopt` leaves the answer's own value standing, and the stored one only
    // fills a gap. With "checkpoint-7" stored, an answer without a checkpoint keeps
    // "checkpoint-7", while an answer with "checkpoint-9" wins. The pending count comes from
    // neither: it is read from the queue for the project id in the answer, which is why the queue
    // is initialized first.
    const CloudBackupState kept = _shared.states.saveState(
        localProjectId,
        bound.copyWith({.lastEntityHlc = bound.lastEntityHlc ? std::nullopt : stored.lastEntityHlc,
                        .lastCheckpointId = bound.lastCheckpointId.isEmpty()
                                                ? std::optional(stored.lastCheckpointId)
                                                : std::nullopt,
                        .lastSuccessfulBackupAt = bound.lastSuccessfulBackupAt
                                                      ? std::nullopt
                                                      : stored.lastSuccessfulBackupAt,
                        .pendingUploadCount = queue.pendingCount(bound.projectId)}));
    // Follows the save, so that whatever the retry sets off finds the new binding in the states
    // and not the old one.
    queue.retryNow(bound.projectId);
    co_return kept;
}

// Names the two members that a checkpoint is sealed for: the user's own identity and the support
// organisation's recovery member.
QCoro::Task<QList<TrustMember>>
ManagedCloudBackupCloudBackupService::recipientMembers(DeviceIdentity identity,
                                                       CloudBackupState state) {
    const ManagedCloudBackupSupportOrgBootstrap bootstrap =
        co_await guarded(&_alive, &_shared.queue, _api.supportOrgBootstrap());
    // The organisation is fetched for each backup and compared with the state's. A state enrolled
    // under "org-a" while the backend now answers "org-b" stops the backup here, before anything
    // is collected or sealed for an organisation that the state does not belong to.
    if (bootstrap.orgId != state.orgId) {
        throw CloudBackupStateError(
            QStringLiteral("Cloud backup state does not match the support org"));
    }
    // Read once, so that both members carry the same moment.
    const Timestamp now = _shared.clock.nowUtc();
    co_return QList<TrustMember>{
        selfRecipient(identity, now),
        ManagedCloudBackupSupportOrgRecovery::recipientMember(now, bootstrap)};
}

} // namespace orvel
