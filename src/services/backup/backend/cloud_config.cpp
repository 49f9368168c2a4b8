/*
 * Turns the build's text settings into checked addresses and hands out the session service and API
 * client that use them. An address that fails a check becomes an absent value, not an error, so a
 * bad setting makes the configuration count as unconfigured. The factory methods throw in that
 * state before they read an optional, which is what makes their dereferences valid.
 */
#include "services/backup/backend/cloud_config.h"

#include "services/backup/backend/api_client.h"
#include "services/backup/backend/backend_address.h"
#include "services/backup/backend/session_service.h"
#include "services/backup/records/backup_errors.h"

namespace orvel {
namespace {

// Strict parsing refuses malformed text instead of repairing it. The scheme and host are checked
// as well, because a bare "example.com" parses as a valid relative URL that has only a path.
std::optional<QUrl> addressSetting(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty() ||
        !isAllowedBackendUrl(url)) {
        return std::nullopt;
    }
    return url;
}

// Empty parts are dropped, so a trailing slash makes no double one: the path "/api/" with
// "functions" and "v1" becomes "/api/functions/v1", and an empty path becomes "/functions/v1".
QUrl withSegments(QUrl url, const QStringList& more) {
    QStringList segments = url.path().split(u'/', Qt::SkipEmptyParts);
    segments += more;
    url.setPath(u'/' + segments.join(u'/'));
    return url;
}

void requireConfigured(const ManagedCloudBackupCloudConfig& config) {
    if (!config.isConfigured()) {
        throw ManagedCloudBackupSessionException(QStringLiteral("Cloud backup is not configured"));
    }
}

ManagedCloudBackupApiClient::Options clientOptions(const ManagedCloudBackupCloudConfig& config,
                                                   HttpClient& http, const Clock& clock) {
    // This must come before the dereferences below, since reading an empty optional is undefined.
    requireConfigured(config);
    return {.functionsBaseUrl = *config.functionsBaseUrl,
            .backendUrl = *config.baseUrl,
            .anonKey = config.anonKey,
            .http = http,
            .clock = clock};
}

} // namespace

ManagedCloudBackupCloudConfig ManagedCloudBackupCloudConfig::fromEnvironment() {
    return fromSettings(QStringLiteral(ORVEL_BACKUP_BASE_URL),
                        QStringLiteral(ORVEL_BACKUP_FUNCTIONS_URL),
                        QStringLiteral(ORVEL_BACKUP_ANON_KEY));
}

ManagedCloudBackupCloudConfig
ManagedCloudBackupCloudConfig::fromSettings(const QString& baseUrl, const QString& functionsBaseUrl,
                                            const QString& anonKey) {
    ManagedCloudBackupCloudConfig config{.baseUrl = addressSetting(baseUrl),
                                         .anonKey = anonKey.trimmed(),
                                         .functionsBaseUrl = addressSetting(functionsBaseUrl)};
    // A functions address that was given but refused is absent here too, so it also falls back to
    // the one derived from the base address.
    if (!config.functionsBaseUrl && config.baseUrl) {
        config.functionsBaseUrl =
            withSegments(*config.baseUrl, {QStringLiteral("functions"), QStringLiteral("v1")});
    }
    return config;
}

bool ManagedCloudBackupCloudConfig::isConfigured() const {
    // An address that is present has passed the checks of addressSetting when it came through
    // fromSettings; the fields are public, so one set directly has not.
    return baseUrl && functionsBaseUrl && !anonKey.isEmpty();
}

std::unique_ptr<ManagedCloudBackupSessionService>
ManagedCloudBackupCloudConfig::createSessionService(HttpClient& http, SecureStore& store,
                                                    const Clock& clock) const {
    requireConfigured(*this);
    return ManagedCloudBackupSessionService::fromSupabase(anonKey, *baseUrl, http, store, clock);
}

std::unique_ptr<ManagedCloudBackupApiClient> ManagedCloudBackupCloudConfig::createApiClient(
    HttpClient& http, ManagedCloudBackupSessionService& session, const Clock& clock) const {
    return createApiClient(http, ManagedCloudBackupApiClient::sessionOf(session), clock);
}

std::unique_ptr<ManagedCloudBackupApiClient> ManagedCloudBackupCloudConfig::createApiClient(
    HttpClient& http, ManagedCloudBackupApiClient::Session session, const Clock& clock) const {
    return std::make_unique<ManagedCloudBackupApiClient>(clientOptions(*this, http, clock),
                                                         std::move(session));
}

} // namespace orvel
