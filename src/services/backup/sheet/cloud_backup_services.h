#pragma once

#include "services/backup/cloud_backup_connection.h"
#include "services/backup/project_backup.h"
#include "services/backup/records/backup_errors.h"

#include <functional>
#include <memory>

namespace orvel {

class Clock;
class ConnectivityProvider;
class IdentityService;
class ManagedCloudBackupStateService;

/// What the places that turn cloud backup on or run it by hand use.
struct CloudBackupServices {
    ManagedCloudBackupStateService& states;
    IdentityService& identity;
    ConnectivityProvider& connectivity;
    const Clock& clock;
    /// Whether the backend is configured; without it cloud backup is not available.
    bool isConfigured = false;
    /// A new way to the backend for one action. Only called when it is configured.
    std::function<std::unique_ptr<ManagedCloudBackupConnection>()> connect;
    ManagedCloudBackupProjectAccessors accessors;
};

/// The failure of a backup whose upload failed, in the words of the project's state, or
/// `unknownError` where it holds none.
[[nodiscard]] ManagedCloudBackupManualBackupException
failedUploadException(const ManagedCloudBackupManualBackupResult& result,
                      const QString& unknownError);

/// Backs the project up over a connection of its own, which it releases when done, and fails
/// with `ManagedCloudBackupManualBackupException` when the checkpoint could not be uploaded.
[[nodiscard]] QCoro::Task<ManagedCloudBackupManualBackupResult>
backUpOverNewConnection(CloudBackupServices services, Project project, DeviceIdentity identity,
                        QString unknownError);

/// How backing up several projects in turn went.
struct CloudBackupTally {
    qsizetype successes = 0;
    qsizetype failures = 0;
    /// A project was backed up but its checkpoint still waits to be uploaded.
    bool queued = false;
    /// The failure of the first project that failed.
    std::exception_ptr firstError;
};

/// Backs the projects up in turn over one connection of its own, a failure of one leaving the
/// others to go on. It needs nothing of whoever asked, so that closing the sheet that asked stops
/// only the telling of how it went. `notEligible` is the failure of a project that this identity
/// may not back up, and `unknownError` that of a failed upload whose state says nothing.
[[nodiscard]] QCoro::Task<CloudBackupTally>
backUpProjects(CloudBackupServices services, QList<Project> projects, DeviceIdentity identity,
               QString notEligible, QString unknownError);

/// Backs a project just made up under the install's identity, loading it first, and fails with
/// `noIdentity` when there is none.
[[nodiscard]] QCoro::Task<> backUpCreatedProject(CloudBackupServices services, Project project,
                                                 QString noIdentity, QString unknownError);

} // namespace orvel
