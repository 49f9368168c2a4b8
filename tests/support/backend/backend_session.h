#pragma once

#include "services/backup/backend/api_client.h"
#include "services/backup/backend/cloud_config.h"

#include <memory>

namespace orvel::test {

/// One install's session with the backend, as the application makes it: one session service,
/// handed to each client of the backend, which it must outlive.
class BackendSession {
public:
    /// Throws `ManagedCloudBackupSessionException` "Cloud backup is not configured" when `config`
    /// is incomplete.
    BackendSession(ManagedCloudBackupCloudConfig config, HttpClient& http, SecureStore& secrets,
                   const Clock& clock);
    ~BackendSession();

    [[nodiscard]] ManagedCloudBackupSessionService& service() { return *_service; }
    /// A new client over the session.
    [[nodiscard]] std::unique_ptr<ManagedCloudBackupApiClient> client();

private:
    ManagedCloudBackupCloudConfig _config;
    HttpClient& _http;
    const Clock& _clock;
    std::unique_ptr<ManagedCloudBackupSessionService> _service;
};

} // namespace orvel::test
