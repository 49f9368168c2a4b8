#pragma once

#include <QObject>

#include "services/backup/records/backend_answers.h"
#include "services/backup/records/upload_queue_entry.h"
#include "utils/json.h"
#include "utils/task.h"

#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

namespace orvel {

class Clock;
class HttpClient;
class ManagedCloudBackupSessionService;

/// What an enrolment sends besides the identity recovery envelope.
struct ManagedCloudBackupEnrollRequest {
    QString orgId;
    QString appProjectId;
    QString creatorFingerprint;
    QString publicSigningKey;
    QString publicExchangeKey;
    QString recoveryKeyId;
    QString orgRecoveryWrappedKey;
    ManagedCloudBackupIdentityRecoveryEnvelope identityRecoveryEnvelope;
    QString recoveredBackupProjectId{};
    QString identityProofMessage{};
    QString identityProofSignature{};
    QString displayName{};
    QString fingerprintLanguage = QStringLiteral("en");
    CloudBackupNetworkPolicy networkPolicy = CloudBackupNetworkPolicy::wifiOnly;
};

/// Calls the backend's functions with the session's bearer token, retrying once when the backend
/// no longer accepts the session. Every refusal and unreadable answer is a
/// `ManagedCloudBackupApiException`; transport errors pass through as they are.
class ManagedCloudBackupApiClient {
public:
    /// How the client gets its token, and says which one the backend refused.
    struct Session {
        std::function<QCoro::Task<QString>()> accessToken;
        std::function<void(const QString& refusedToken)> refuse;
    };

    struct Options {
        QUrl functionsBaseUrl;
        /// Signed upload addresses must lie on this origin.
        QUrl backendUrl;
        QString anonKey;
        HttpClient& http;
        const Clock& clock;
    };

    ManagedCloudBackupApiClient(Options options, Session session);
    /// The tokens of `service`, which must outlive the client.
    [[nodiscard]] static Session sessionOf(ManagedCloudBackupSessionService& service);
    ~ManagedCloudBackupApiClient();

    /// The longest silence of the backend that a function call survives, unless it asks for
    /// another.
    static constexpr std::chrono::milliseconds functionIdleTimeout = std::chrono::seconds(120);

    /// The answer's JSON object.
    [[nodiscard]] QCoro::Task<Json>
    postFunction(QString name, Json body,
                 std::chrono::milliseconds idleTimeout = functionIdleTimeout);

    [[nodiscard]] QCoro::Task<ManagedCloudBackupSupportOrgBootstrap> supportOrgBootstrap();
    [[nodiscard]] QCoro::Task<ManagedCloudBackupEnrollmentResult>
    enrollProject(ManagedCloudBackupEnrollRequest request);
    [[nodiscard]] QCoro::Task<ManagedCloudBackupUploadUrl> createUploadUrl(QString backupProjectId,
                                                                           QString objectPath);
    /// Refuses an entry without project, path or checksum, and an entity entry without a stamp
    /// or entity type, before anything is sent.
    [[nodiscard]] QCoro::Task<Json> completeUpload(CloudBackupUploadQueueEntry entry);

    /// "apikey" and the bearer token, for the signed storage upload.
    [[nodiscard]] QCoro::Task<QList<std::pair<QByteArray, QByteArray>>> signedUploadHeaders();

    [[nodiscard]] const QUrl& backendUrl() const { return _options.backendUrl; }
    [[nodiscard]] HttpClient& http() const { return _options.http; }

    /// The bodies of "complete-upload".
    [[nodiscard]] static Json completeUploadBody(const CloudBackupUploadQueueEntry& entry);
    [[nodiscard]] static Json enrollBody(const ManagedCloudBackupEnrollRequest& request);

private:
    struct Answer {
        int status = 0;
        Json object;
        /// The id of the request that this answers, which overlapping calls do not share.
        QString requestId;
        /// The token that the request carried.
        QString accessToken;
    };

    QCoro::Task<Answer> sendOnce(QString name, QByteArray body,
                                 std::chrono::milliseconds idleTimeout);
    [[nodiscard]] QUrl functionUrl(const QString& name) const;
    [[nodiscard]] QString nextRequestId(const QString& name);

    Options _options;
    Session _session;
    qint64 _requestCounter = 0;
    /// Ends the flows of a service that went away before they touch it again.
    QObject _alive;
};

} // namespace orvel
