#pragma once

#include <QObject>

#include "services/backup/project_backup.h"

namespace orvel {

class ManagedCloudBackupStateService;
class ManagedCloudBackupUploadQueueService;

/// How one backup ended for its project.
struct ManagedCloudBackupManualBackupResult {
    CloudBackupState state;
    /// The checkpoint was uploaded and confirmed.
    bool uploaded = false;
    /// The checkpoint's entry is marked failed after the pass.
    bool failed = false;
};

struct ManagedCloudBackupManualBackupRequest {
    QString localProjectId;
    ManagedCloudBackupProjectBackupContent content;
};

/// Runs one backup of a project that has a state, and keeps the state true to what happened:
/// every failure is recorded before it is reported as a `ManagedCloudBackupManualBackupException`.
class ManagedCloudBackupManualBackupService {
public:
    ManagedCloudBackupManualBackupService(ManagedCloudBackupProjectBackupService& backups,
                                          ManagedCloudBackupStateService& states,
                                          ManagedCloudBackupUploadQueueService& queue);

    [[nodiscard]] QCoro::Task<ManagedCloudBackupManualBackupResult>
    backUpNow(ManagedCloudBackupManualBackupRequest request);

private:
    QCoro::Task<ManagedCloudBackupManualBackupResult>
    guardedBackUp(ManagedCloudBackupManualBackupRequest request, CloudBackupState state);
    [[nodiscard]] qint64 pendingCountFor(const CloudBackupState& state) const;

    ManagedCloudBackupProjectBackupService& _backups;
    ManagedCloudBackupStateService& _states;
    ManagedCloudBackupUploadQueueService& _queue;
    /// Ends the flows of a service that went away before they touch it again.
    QObject _alive;
};

} // namespace orvel
