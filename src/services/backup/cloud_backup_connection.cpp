/*
 * Builds one backend connection from the bottom up: the API client borrows `_http` and the backup
 * service borrows the API client, so destruction has to run from the service down to `_http`.
 */
#include "services/backup/cloud_backup_connection.h"

#include "services/backup/backend/api_client.h"
#include "services/backup/backend/cloud_config.h"

namespace orvel {

ManagedCloudBackupConnection::ManagedCloudBackupConnection(
    const ManagedCloudBackupCloudConfig& config, ManagedCloudBackupSessionService& session,
    ManagedCloudBackupShared shared, HttpClient::Options http)
    : _http(std::move(http)),
      _api(config.createApiClient(_http, session, shared.clock)),
      _backups(std::make_unique<ManagedCloudBackupCloudBackupService>(*_api, shared)) {}

ManagedCloudBackupConnection::~ManagedCloudBackupConnection() = default;

} // namespace orvel
