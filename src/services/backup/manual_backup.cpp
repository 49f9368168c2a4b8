#include "services/backup/manual_backup.h"

#include "services/backup/backup_state_service.h"
#include "services/backup/records/backup_errors.h"
#include "services/backup/upload_queue_service.h"

#include "utils/async.h"

#include <QLoggingCategory>
#include <QPointer>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(logManualBackup, "orvel.backup.manual")

std::optional<ManagedCloudBackupEligibilityReason> reasonOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const ManagedCloudBackupProjectBackupException& failure) {
        return failure.reason();
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

ManagedCloudBackupManualBackupService::ManagedCloudBackupManualBackupService(
    ManagedCloudBackupProjectBackupService& backups, ManagedCloudBackupStateService& states,
    ManagedCloudBackupUploadQueueService& queue)
    : _backups(backups), _states(states), _queue(queue) {}

qint64 ManagedCloudBackupManualBackupService::pendingCountFor(const CloudBackupState& state) const {
    if (!_queue.isInitialized()) {
        return 0;
    }
    return _queue.pendingCount(state.projectId);
}

QCoro::Task<ManagedCloudBackupManualBackupResult>
ManagedCloudBackupManualBackupService::backUpNow(ManagedCloudBackupManualBackupRequest request) {
    _states.ensureInitialized();
    const std::optional<CloudBackupState> state =
        _states.stateForLocalProject(request.localProjectId);
    if (!state) {
        throw ManagedCloudBackupManualBackupException(
            QStringLiteral("Managed backup is not active for this project"));
    }
    const QString localProjectId = request.localProjectId;
    std::exception_ptr failure;
    try {
        co_return co_await guarded(&_alive, &_queue, guardedBackUp(std::move(request), *state));
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    const QString message = backupFailureMessage(failure, BackendFailureText::plain);
    try {
        _states.markBackupFailed(message, localProjectId, pendingCountFor(*state));
    } catch (const std::exception& error) {
        qCWarning(logManualBackup) << "A failed backup was not recorded:" << error.what();
    }
    throw ManagedCloudBackupManualBackupException(message, failure, reasonOf(failure));
}

QCoro::Task<ManagedCloudBackupManualBackupResult>
ManagedCloudBackupManualBackupService::guardedBackUp(ManagedCloudBackupManualBackupRequest request,
                                                     CloudBackupState state) {
    const bool runUpload = request.content.runUpload;
    const QString localProjectId = request.localProjectId;
    // Taken before the backup collects the project: the changes that waited until then are in
    // its checkpoint once it is queued, whatever backup noted them.
    const quint64 waitedUntilNow = _states.pendingMark();
    // An upload may wait on the backend for as long as its connection stays open: until then the
    // project shows what waits to go, never a backup that has not happened.
    request.content.queued = [this, alive = QPointer<QObject>(&_alive), localProjectId, state] {
        if (!alive) {
            return;
        }
        try {
            _states.updatePendingUploadCount(localProjectId, pendingCountFor(state));
        } catch (const std::exception& error) {
            qCWarning(logManualBackup)
                << "A queued backup was not shown as waiting:" << error.what();
        }
    };
    const ManagedCloudBackupProjectBackupResult result = co_await guarded(
        &_alive, &_queue,
        _backups.backUpNow({.cloudState = state, .content = std::move(request.content)}));
    _states.releasePending(localProjectId, waitedUntilNow);
    const CloudBackupUploadQueueEntry& entry = result.checkpointResult.entry;
    CloudBackupState saved =
        _states.markCheckpointQueued(entry, localProjectId, pendingCountFor(state));
    const std::optional<CloudBackupUploadQueueEntry> queued = _queue.entry(entry.id);
    const bool uploaded = runUpload && !queued;
    const bool failed = queued && queued->status == CloudBackupUploadStatus::failed;
    // A backup of the project that began later may have been queued first: the state speaks of
    // that newer checkpoint, and what becomes of this one changes only the count of what waits.
    const bool overtaken = saved.overtakes(entry.hlc);
    if (uploaded) {
        // A pass of another backup may have completed the entry; the queue knows its id then.
        std::optional<QString> checkpointId =
            result.uploadResult.completedCheckpointIds.contains(entry.id)
                ? std::make_optional(result.uploadResult.completedCheckpointIds.value(entry.id))
                : _queue.completedCheckpointId(entry.id);
        if (!checkpointId) {
            throw ManagedCloudBackupManualBackupException(
                QStringLiteral("Checkpoint upload completed without a server checkpoint id"));
        }
        saved = overtaken ? _states.updatePendingUploadCount(localProjectId, pendingCountFor(state))
                          : _states.markBackupSucceeded(*checkpointId, localProjectId,
                                                        pendingCountFor(state));
    } else if (failed) {
        saved = _states.markBackupFailed(uploadFailureMessage(queued->lastError), localProjectId,
                                         pendingCountFor(state));
    }
    co_return ManagedCloudBackupManualBackupResult{
        .state = std::move(saved), .uploaded = uploaded, .failed = failed};
}

} // namespace orvel
