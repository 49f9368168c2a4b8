#include "services/backup/sheet/cloud_backup_services.h"

#include "services/backup/records/backup_errors.h"
#include "utils/text.h"

namespace orvel {

QCoro::Task<ManagedCloudBackupManualBackupResult>
backUpOverNewConnection(CloudBackupServices services, Project project, DeviceIdentity identity,
                        QString unknownError) {
    const std::unique_ptr<ManagedCloudBackupConnection> connection = services.connect();
    ManagedCloudBackupManualBackupResult result = co_await connection->backups().backUpProject(
        std::move(project), std::move(identity), services.accessors);
    if (result.failed) {
        const QString error = result.state.lastError.trimmed();
        throw ManagedCloudBackupManualBackupException(isBlank(error) ? unknownError : error);
    }
    co_return result;
}

} // namespace orvel
