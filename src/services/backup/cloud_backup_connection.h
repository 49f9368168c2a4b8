#pragma once

#include "platform/network/http_client.h"
#include "services/backup/cloud_backup_service.h"

#include <memory>

namespace orvel {

struct ManagedCloudBackupCloudConfig;
class ManagedCloudBackupSessionService;

/// One action's own way to the backend: an HTTP client, an API client over it and a backup
/// service, made together and released together when the action ends.
class ManagedCloudBackupConnection {
public:
    /// `config` must be configured, and the install's `session` must outlive the connection.
    ManagedCloudBackupConnection(const ManagedCloudBackupCloudConfig& config,
                                 ManagedCloudBackupSessionService& session,
                                 ManagedCloudBackupShared shared, HttpClient::Options http = {});
    ~ManagedCloudBackupConnection();
    ManagedCloudBackupConnection(const ManagedCloudBackupConnection&) = delete;
    ManagedCloudBackupConnection& operator=(const ManagedCloudBackupConnection&) = delete;

    [[nodiscard]] ManagedCloudBackupCloudBackupService& backups() const { return *_backups; }

private:
    HttpClient _http;
    std::unique_ptr<ManagedCloudBackupApiClient> _api;
    std::unique_ptr<ManagedCloudBackupCloudBackupService> _backups;
};

} // namespace orvel
