#pragma once

#include "services/backup/backend/api_client.h"

#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace orvel {

class Clock;
class HttpClient;
class ManagedCloudBackupSessionService;
class SecureStore;

/// Where the backend of cloud backup and the assistant is. Without it both stay hidden.
struct ManagedCloudBackupCloudConfig {
    std::optional<QUrl> baseUrl;
    /// Trimmed.
    QString anonKey;
    std::optional<QUrl> functionsBaseUrl;

    /// The build's settings.
    [[nodiscard]] static ManagedCloudBackupCloudConfig fromEnvironment();
    /// An address is taken only when it parses with a scheme and a host, and may receive
    /// credentials (HTTPS, or HTTP to this computer). Without a functions address it is the base
    /// address followed by "functions/v1".
    [[nodiscard]] static ManagedCloudBackupCloudConfig
    fromSettings(const QString& baseUrl, const QString& functionsBaseUrl, const QString& anonKey);

    [[nodiscard]] bool isConfigured() const;

    /// Throw `ManagedCloudBackupSessionException` "Cloud backup is not configured" when it is not.
    [[nodiscard]] std::unique_ptr<ManagedCloudBackupSessionService>
    createSessionService(HttpClient& http, SecureStore& store, const Clock& clock) const;
    /// An API client over the install's one session service, which must outlive it: the clients
    /// of one install renew their session once, however many meet it run out at the same time.
    [[nodiscard]] std::unique_ptr<ManagedCloudBackupApiClient>
    createApiClient(HttpClient& http, ManagedCloudBackupSessionService& session,
                    const Clock& clock) const;
    /// An API client that takes its tokens from `session`.
    [[nodiscard]] std::unique_ptr<ManagedCloudBackupApiClient>
    createApiClient(HttpClient& http, ManagedCloudBackupApiClient::Session session,
                    const Clock& clock) const;
};

} // namespace orvel
