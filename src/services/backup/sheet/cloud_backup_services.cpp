#include "services/backup/sheet/cloud_backup_services.h"

#include "services/security/identity_service.h"
#include "utils/text.h"

namespace orvel {

ManagedCloudBackupManualBackupException
failedUploadException(const ManagedCloudBackupManualBackupResult& result,
                      const QString& unknownError) {
    const QString error = result.state.lastError.trimmed();
    return ManagedCloudBackupManualBackupException(isBlank(error) ? unknownError : error);
}

QCoro::Task<ManagedCloudBackupManualBackupResult>
backUpOverNewConnection(CloudBackupServices services, Project project, DeviceIdentity identity,
                        QString unknownError) {
    const std::unique_ptr<ManagedCloudBackupConnection> connection = services.connect();
    ManagedCloudBackupManualBackupResult result = co_await connection->backups().backUpProject(
        std::move(project), std::move(identity), services.accessors);
    if (result.failed) {
        throw failedUploadException(result, unknownError);
    }
    co_return result;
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
