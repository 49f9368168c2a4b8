/*
 * Builds one session service from the configuration and lends it to the API clients it creates.
 */
#include "support/backend/backend_session.h"

#include "services/backup/backend/session_service.h"

#include <utility>

namespace orvel::test {

// The service is made from `_config`, which must therefore be declared before `_service`, because
// the argument has been moved from.
BackendSession::BackendSession(ManagedCloudBackupCloudConfig config, HttpClient& http,
                               SecureStore& secrets, const Clock& clock)
    : _config(std::move(config)),
      _http(http),
      _clock(clock),
      _service(_config.createSessionService(http, secrets, clock)) {}

BackendSession::~BackendSession() = default;

std::unique_ptr<ManagedCloudBackupApiClient> BackendSession::client() {
    return _config.createApiClient(_http, *_service, _clock);
}

} // namespace orvel::test
