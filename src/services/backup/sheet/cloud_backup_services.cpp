/*
 * Backs up one project or several in turn over a connection made for that call. A single backup
 * reports its failure by throwing, whereas a run over several counts failures and keeps the first,
 * so that the rest still get their turn. In both, a result marked as failed is turned into an
 * exception with the project's last error as its text.
 */
#include "services/backup/sheet/cloud_backup_services.h"

#include "services/backup/backup_eligibility.h"
#include "services/security/identity_service.h"
#include "utils/text.h"

#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(logCloudBackups, "orvel.backup.sheet")

} // namespace

ManagedCloudBackupManualBackupException
failedUploadException(const ManagedCloudBackupManualBackupResult& result,
                      const QString& unknownError) {
    const QString error = result.state.lastError.trimmed();
    return ManagedCloudBackupManualBackupException(isBlank(error) ? unknownError : error);
}

// The arguments are taken by value because the coroutine can outlive the caller's own. The
// services still hold references, so what those refer to must last until the backup ends.
QCoro::Task<ManagedCloudBackupManualBackupResult>
backUpOverNewConnection(CloudBackupServices services, Project project, DeviceIdentity identity,
                        QString unknownError) {
    // Lives in the coroutine across the wait, so the connection is released on return and on a
    // throw alike.
    const std::unique_ptr<ManagedCloudBackupConnection> connection = services.connect();
    ManagedCloudBackupManualBackupResult result = co_await connection->backups().backUpProject(
        std::move(project), std::move(identity), services.accessors);
    if (result.failed) {
        throw failedUploadException(result, unknownError);
    }
    co_return result;
}

QCoro::Task<CloudBackupTally> backUpProjects(CloudBackupServices services, QList<Project> projects,
                                             DeviceIdentity identity, QString notEligible,
                                             QString unknownError) {
    const std::unique_ptr<ManagedCloudBackupConnection> connection = services.connect();
    CloudBackupTally tally;
    const auto fail = [&tally](std::exception_ptr error) {
        ++tally.failures;
        if (!tally.firstError) {
            tally.firstError = std::move(error);
        }
    };
    for (const Project& project : projects) {
        const ManagedCloudBackupEligibility eligibility =
            ManagedCloudBackupEligibilityService::checkProject(identity.fingerprint, project);
        // Counted as a failure without being sent, and the loop goes on to the next project.
        if (!eligibility.allowed) {
            fail(std::make_exception_ptr(
                ManagedCloudBackupProjectBackupException(notEligible, eligibility.reason)));
            continue;
        }
        try {
            const ManagedCloudBackupManualBackupResult result =
                co_await connection->backups().backUpProject(project, identity, services.accessors);
            if (result.failed) {
                fail(std::make_exception_ptr(failedUploadException(result, unknownError)));
            } else {
                // A checkpoint that waits counts as a success. The flag is only ever raised: if
                // the first project is queued and the second uploaded, the tally ends with two
                // successes and queued set.
                ++tally.successes;
                tally.queued =
                    tally.queued || (!result.uploaded && result.state.pendingUploadCount > 0);
            }
        } catch (const std::exception& error) {
            // Logged here because the tally keeps only the first exception, and later ones would
            // leave no trace.
            qCWarning(logCloudBackups) << "A project could not be backed up:" << error.what();
            fail(std::current_exception());
        }
    }
    co_return tally;
}

QCoro::Task<> backUpCreatedProject(CloudBackupServices services, Project project,
                                   QString noIdentity, QString unknownError) {
    co_await services.identity.initialize();
    const std::optional<DeviceIdentity> identity = services.identity.identity();
    if (!identity) {
        throw ManagedCloudBackupManualBackupException(noIdentity);
    }
    co_await backUpOverNewConnection(services, std::move(project), *identity,
                                     std::move(unknownError));
}

} // namespace orvel
